#pragma once

#include <QString>

#include <optional>

namespace morlix {

// Top-level windows of other programs, found by window class and caption. On X11 the window class is
// the class or the instance part of WM_CLASS and the caption is the window's title.
class ExternalWindows
{
public:
    virtual ~ExternalWindows() = default;
    // The native id of the first such window (for QWindow::fromWinId), or none.
    virtual std::optional<quintptr> findWindow(const QString& windowClass, const QString& caption) = 0;
    // Asks the window to close, as a posted close message would; false when no such window exists.
    virtual bool postClose(const QString& windowClass, const QString& caption) = 0;
};

} // namespace morlix
