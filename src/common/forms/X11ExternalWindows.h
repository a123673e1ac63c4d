#pragma once

#include "common/ExternalWindows.h"

namespace morlix {

// Other programs' top-level windows on the X11 display, through xcb. A window matches when the
// class or the instance name of its WM_CLASS equals the window class and its title (_NET_WM_NAME,
// else WM_NAME) equals the caption. Closing sends WM_DELETE_WINDOW, as a window manager's close
// button does. Under any other platform (offscreen, Wayland) nothing is found.
class X11ExternalWindows final : public ExternalWindows
{
public:
    std::optional<quintptr> findWindow(const QString& windowClass, const QString& caption) override;
    bool postClose(const QString& windowClass, const QString& caption) override;
};

} // namespace morlix
