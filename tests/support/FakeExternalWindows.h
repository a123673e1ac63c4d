#pragma once

#include "common/ExternalWindows.h"

#include <QList>
#include <QPair>

namespace morlix::test {

// Windows of other programs that the test says exist; records every close request.
class FakeExternalWindows final : public ExternalWindows
{
public:
    using Window = QPair<QString, QString>; // window class, caption

    std::optional<quintptr> findWindow(const QString& windowClass, const QString& caption) override
    {
        const qsizetype index = m_windows.indexOf(Window(windowClass, caption));
        return index < 0 ? std::nullopt : std::optional<quintptr>(static_cast<quintptr>(index) + 1);
    }
    // A closed window is gone for later searches.
    bool postClose(const QString& windowClass, const QString& caption) override
    {
        m_closeRequests.append(Window(windowClass, caption));
        return m_windows.removeOne(Window(windowClass, caption));
    }

    void addWindow(const QString& windowClass, const QString& caption)
    {
        m_windows.append({windowClass, caption});
    }
    const QList<Window>& closeRequests() const { return m_closeRequests; }

private:
    QList<Window> m_windows;
    QList<Window> m_closeRequests;
};

} // namespace morlix::test
