#pragma once

#include "common/UrlOpener.h"

class QUrl;

namespace morlix {

// Opens addresses in the user's browser through QDesktopServices. Only http and https addresses
// with a host are opened: addresses also come from downloaded content, and another scheme (file:,
// a custom handler) could open local files or start programs.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QString& address) override;
    static bool isAllowed(const QUrl& url);
};

} // namespace morlix
