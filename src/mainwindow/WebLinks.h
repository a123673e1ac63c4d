#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace morlix {

// The value of a "name=value" line of UrlList (config.ini [URL]); names match without regard to
// case; empty when there is no such line.
QString UrlListValue(const QStringList& urlList, const QString& key);

// Address of a listed page: the UrlList value of `key` followed by `suffix`, with `serverUrl` in
// front unless `absolute`. Empty when the whole address would be empty.
QString OpenListedUrl(const QStringList& urlList, const QString& serverUrl, const QString& key,
                      const QString& suffix, bool absolute);

// Who the community site's login bridge signs in, and with which secret and day.
struct BridgeAccount
{
    QString communityUrl; // config.ini [URL] community, the site's root
    QString userId;       // the account key written at login
    QString userName;
    QByteArray signSecret; // config.ini [community] SignKey
    QDate today;
};

// The address of the login bridge that forwards the browser to `target`, which is appended as it
// stands (it may hold "%" of an already encoded path).
QString OpenBridged(const BridgeAccount& account, const QString& target);

// Pages of the community site that are not configured: the subscription page and the
// account-opening page (the default advert link).
QString CommunityPage(const QString& communityUrl, const QString& path);
inline const QString SubscriptionPagePath = QStringLiteral("user/userTrack.php");
inline const QString AccountOpeningPagePath = QStringLiteral("kaihu");

} // namespace morlix
