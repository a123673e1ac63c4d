/*
 * Stands in for launching programs in tests: start() launches nothing, keeps what it was given in
 * call order and returns one preset result.
 */
#pragma once

#include "common/ProgramStarter.h"

#include <QList>

namespace morlix::test {

// Records every program start; succeeds unless told otherwise.
class FakeProgramStarter final : public ProgramStarter
{
public:
    struct Started
    {
        QString program;
        QStringList arguments;
        WindowShow show;
    };

    bool start(const QString& program, const QStringList& arguments, WindowShow show) override
    {
        // Recorded before the result is returned, so a start set to fail still appears in
        // started().
        m_started.append({program, arguments, show});
        return m_succeeds;
    }

    const QList<Started>& started() const { return m_started; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

private:
    QList<Started> m_started;
    bool m_succeeds = true;
};

} // namespace morlix::test
