#pragma once

#include "common/SingleInstanceGuard.h"

#include <QStringList>

namespace morlix::test {

// A single-instance guard whose other copies the test invents.
class FakeInstanceGuard final : public SingleInstanceGuard
{
public:
    bool acquire(const QString& name) override
    {
        m_asked.append(name);
        return !m_heldElsewhere.contains(name);
    }

    void holdElsewhere(const QString& name) { m_heldElsewhere.append(name); }
    const QStringList& asked() const { return m_asked; }

private:
    QStringList m_heldElsewhere;
    QStringList m_asked;
};

} // namespace morlix::test
