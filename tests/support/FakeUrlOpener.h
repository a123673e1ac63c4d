#pragma once

#include "common/UrlOpener.h"

#include <QStringList>

namespace morlix::test {

// Records every address handed to the browser; succeeds unless told otherwise.
class FakeUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QString& address) override
    {
        m_opened.append(address);
        return m_succeeds;
    }

    const QStringList& opened() const { return m_opened; }
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

private:
    QStringList m_opened;
    bool m_succeeds = true;
};

} // namespace morlix::test
