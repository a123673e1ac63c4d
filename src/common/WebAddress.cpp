/*
 * Recognises, joins and opens web addresses; openWebAddress() passes the opener only what
 * isWebAddress() accepts.
 */
#include "common/WebAddress.h"

#include "common/UrlOpener.h"

#include <QUrl>

namespace morlix {

bool isWebAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString joinWebAddress(const QString& root, const QString& path)
{
    if (root.isEmpty())
        return {};
    // Adds a slash only when the root lacks one; a leading slash in the path is not removed.
    return root.endsWith(u'/') ? root + path : root + u'/' + path;
}

bool openWebAddress(UrlOpener& opener, const QString& address)
{
    if (!isWebAddress(address)) {
        // The logged address is cut to 200 characters, keeping the line short.
        qWarning("Not opened, not an http or https address: %s", qUtf8Printable(address.left(200)));
        return false;
    }
    return opener.openUrl(address);
}

} // namespace morlix
