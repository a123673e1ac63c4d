#pragma once

#include <QString>

namespace morlix {

// Top-level windows of other programs, found by window class and caption.
class ExternalWindows
{
public:
    virtual ~ExternalWindows() = default;
    // Asks the window to close, as a posted close message would; false when no such window exists.
    virtual bool postClose(const QString& windowClass, const QString& caption) = 0;
};

} // namespace morlix
