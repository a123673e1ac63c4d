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

// The main window's commands that open a page of the community site.
enum class WebCommand {
    Yjbg,         // "业绩报告": bridge, ServerUrl + yjbg + "?userid=" + account
    Homepage,     // "个人首页": bridge, ServerUrl + grzy + "?userid=" + account
    History,      // "历史成交": bridge, ServerUrl + lscpjl + "?userid=" + account
    Subscription, // "订制追踪": bridge, the community site's subscription page
    Sms,          // "短信追踪": bridge, gsdxzz as it stands
    Ranking,      // "排行榜": bridge, ServerUrl + phb + "?group=" + team
    ExpertTrades, // "高手操作公开": bridge, ServerUrl + gsczgk
    HotStocks,    // "每日热点股票": bridge, ServerUrl + mrrdgp
    VipSite,      // "禾岚网有奖站": vip + "?togo=53"
    FreeSite,     // "禾岚网免费站": free
    FreeGroup,    // "免费申请比赛小组": mfsq
    Help,         // "帮助": help
    Website,      // "网站": homepage
};

struct WebLinkContext
{
    QStringList urlList;
    QString serverUrl;
    int teamId = 0;
    BridgeAccount account;
};

// The address a command opens, read from the context at the moment of the click; empty when a
// listed link has no value.
QString CommandAddress(WebCommand command, const WebLinkContext& context);

} // namespace morlix
