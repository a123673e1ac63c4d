/*
 * Builds the address that a command opens from a list of configured name=value lines and the
 * account's data. CommandAddress chooses between two patterns: a listed address taken as it
 * stands, or a page on the server or community site wrapped in the login bridge, whose query
 * carries the user and a signature made from the user id, the day and the secret. The functions
 * keep no state, so the same arguments give the same address.
 */
#include "mainwindow/WebLinks.h"

#include "common/GbkCodec.h"
#include "common/WebAddress.h"
#include "protocol/WebSign.h"

namespace morlix {

QString UrlListValue(const QStringList& urlList, const QString& key)
{
    // The first line with a matching name wins, even if its value is empty. Only the first equals
    // sign separates, so "help=a?b=1" gives "a?b=1".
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
    // An empty key skips the lookup and leaves the suffix alone as the address; looked up, it
    // would match a line such as "=x".
    const QString address = (key.isEmpty() ? QString() : UrlListValue(urlList, key)) + suffix;
    if (address.isEmpty())
        return {};
    return absolute ? address : serverUrl + address;
}

QString CommunityPage(const QString& communityUrl, const QString& path)
{
    return joinWebAddress(communityUrl, path);
}

QString OpenBridged(const BridgeAccount& account, const QString& target)
{
    const QByteArray userId = toGbk(account.userId);
    // The three values go into a single arg call, which replaces the markers in one pass. With
    // chained calls, a "%2" or "%3" inside an encoded user name would be taken for a marker. The
    // target is joined on outside arg for the same reason.
    return CommunityPage(account.communityUrl, QStringLiteral("api/loginCheck.php")) +
           QStringLiteral("?uid=%1&username=%2&sign=%3&targeturl=")
               .arg(account.userId, QString::fromLatin1(UrlEncode(toGbk(account.userName))),
                    QString::fromLatin1(MakeSign(userId, account.today, account.signSecret))) +
           target;
}

QString CommandAddress(WebCommand command, const WebLinkContext& context)
{
    // The server's address and the suffix are joined to the listed value as they stand, with no
    // slash added between them.
    const auto onServer = [&context](const char* key, const QString& suffix) {
        return OpenBridged(context.account, context.serverUrl +
                                                UrlListValue(context.urlList, QString::fromLatin1(key)) +
                                                suffix);
    };
    const auto listed = [&context](const char* key, const QString& suffix = {}) {
        return OpenListedUrl(context.urlList, context.serverUrl, QString::fromLatin1(key), suffix, true);
    };
    const QString ofAccount =
        QStringLiteral("?userid=") + QString::fromLatin1(UrlEncode(toGbk(context.account.userId)));
    switch (command) {
    case WebCommand::Yjbg:
        return onServer("yjbg", ofAccount);
    case WebCommand::Homepage:
        return onServer("grzy", ofAccount);
    case WebCommand::History:
        return onServer("lscpjl", ofAccount);
    case WebCommand::Subscription:
        return OpenBridged(context.account,
                           CommunityPage(context.account.communityUrl, SubscriptionPagePath));
    case WebCommand::Sms:
        return OpenBridged(context.account, listed("gsdxzz"));
    case WebCommand::Ranking:
        return onServer("phb", QStringLiteral("?group=") + QString::number(context.teamId));
    case WebCommand::ExpertTrades:
        return onServer("gsczgk", {});
    case WebCommand::HotStocks:
        return onServer("mrrdgp", {});
    case WebCommand::VipSite:
        return listed("vip", QStringLiteral("?togo=53"));
    case WebCommand::FreeSite:
        return listed("free");
    case WebCommand::FreeGroup:
        return listed("mfsq");
    case WebCommand::Help:
        return listed("help");
    case WebCommand::Website:
        return listed("homepage");
    }
    // Reached only for a value outside the enumeration; as the switch has no default, a compiler
    // can warn about a command without a case.
    return {};
}

} // namespace morlix
