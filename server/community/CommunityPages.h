#pragma once

#include "community/WebExchange.h"
#include "store/AccountStore.h"
#include "store/AssetHistory.h"
#include "store/CommunityQueries.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace morlix::server {

// The bodies of the community pages, built from values; every database text is escaped.

struct StaticPage
{
    QString title;
    QString body; // HTML
};

// Pages that do not depend on the data: home, help, download, password, contests, SMS, account opening.
std::optional<StaticPage> staticPage(const QString& path);

// A page with a message (plain text) and the status it is sent with.
WebReply messagePage(int status, const QString& title, const QString& text);
// The answer to a page that needs the bridge's sign-in.
WebReply signInNeeded();

QString registerForm(const QString& error);
QString trackPageBody(const Account& me, const QList<Account>& experts, const QList<qint64>& followed,
                      const QString& formToken, const QString& notice);
QByteArray homePage(const Account& account, const std::optional<ReportView>& figures);
// The figures and the asset curve over `days`, the account's closing assets.
QByteArray reportPage(const Account& account, const std::optional<ReportView>& figures,
                      const QList<ClosingAssets>& days);
QByteArray historyPage(const Account& account, const QList<DealView>& deals);
QByteArray rankingPage(int group, const QList<RankView>& rows);
QByteArray expertOrdersPage(const QList<Account>& experts, const QList<OrderView>& orders);
QByteArray hotStocksPage(const QList<HotStockView>& rows);
QByteArray newsPageBody(const QDateTime& now, const QList<HotStockView>& hot, const QList<RankView>& leaders,
                        const QList<Account>& experts, const QList<OrderView>& orders);

// The advert list: a JSON array of {"image", "link"} on this server's address `baseUrl`.
QByteArray advertJson(const QString& baseUrl);
QStringList advertPictureNames();

} // namespace morlix::server
