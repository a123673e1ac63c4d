/*
 * Trims and parses an address and hands it to the desktop only when isAllowed accepts it; false
 * means that either the check or the desktop refused.
 */
#include "common/forms/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace morlix {

bool DesktopUrlOpener::isAllowed(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

bool DesktopUrlOpener::openUrl(const QString& address)
{
    const QUrl url(address.trimmed());
    return isAllowed(url) && QDesktopServices::openUrl(url);
}

} // namespace morlix
