#include "mainwindow/WebLinks.h"

#include "common/GbkCodec.h"
#include "mainwindow/WebSign.h"

namespace morlix {

QString UrlListValue(const QStringList& urlList, const QString& key)
{
    for (const QString& line : urlList) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && QStringView(line).first(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.sliced(equals + 1).trimmed();
    }
    return {};
}

QString OpenListedUrl(const QStringList& urlList, const QString& serverUrl, const QString& key,
                      const QString& suffix, bool absolute)
{
    const QString address = (key.isEmpty() ? QString() : UrlListValue(urlList, key)) + suffix;
    if (address.isEmpty())
        return {};
    return absolute ? address : serverUrl + address;
}

QString CommunityPage(const QString& communityUrl, const QString& path)
{
    if (communityUrl.isEmpty())
        return {};
    return communityUrl.endsWith(u'/') ? communityUrl + path : communityUrl + u'/' + path;
}

QString OpenBridged(const BridgeAccount& account, const QString& target)
{
    const QByteArray userId = toGbk(account.userId);
    return CommunityPage(account.communityUrl, QStringLiteral("api/loginCheck.php")) +
           QStringLiteral("?uid=%1&username=%2&sign=%3&targeturl=")
               .arg(account.userId, QString::fromLatin1(UrlEncode(toGbk(account.userName))),
                    QString::fromLatin1(MakeSign(userId, account.today, account.signSecret))) +
           target;
}

} // namespace morlix
