#pragma once

#include "store/PreparedQueries.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace morlix::server {

// One order of the market's order table with what the community pages and the tracking feed show.
// Prices are thousandths of a yuan; texts from the market are GBK.
struct OrderView
{
    qint64 id = 0;
    qint64 accountId = 0;
    QString day; // "yyyy-MM-dd"
    QByteArray code;
    QByteArray stockName;
    char kind = 'r';
    qint64 price = 0;
    qint64 quantity = 0;
    int status = 0; // 0 reported, 1 filled, 2 cancelled
    qint64 dealPrice = 0;
    QByteArray orderTime; // "hh:mm:ss"
    QByteArray dealTime;  // "hh:mm:ss" or empty
};

struct RankView
{
    QString name;
    QString nickName;
    int teamId = 0;
    double initial = 0;
    double assets = 0;
    bool disabled = false;
};

struct DealView
{
    QString day;
    QByteArray time;
    QByteArray code;
    QByteArray stockName;
    char kind = 'r';
    qint64 price = 0;
    qint64 quantity = 0;
    double fee = 0;
    double profit = 0;
};

struct HotStockView
{
    QByteArray code;
    QByteArray name;
    qint64 last = 0;
    qint64 prevClose = 0;
    qint64 volume = 0;
    double turnover = 0;
};

struct ReportView
{
    double initial = 0;
    double available = 0;
    double frozen = 0;
    double marketValue = 0;
    int days = 0;
    double dayGain = 0;
    double weekGain = 0;
    double monthGain = 0;
    int sells = 0;
    int wins = 0;
    double tradedAmount = 0;
};

// Read-only views of the market's tables for the community pages and the tracking feed.
class CommunityQueries
{
public:
    explicit CommunityQueries(QSqlDatabase db) : m_sql(std::move(db)) {}

    std::optional<OrderView> order(qint64 orderId) const;
    // The account's orders of a trading day, cancel requests left out, oldest first.
    QList<OrderView> ordersOf(qint64 accountId, const QString& day) const;
    // Orders of every expert on a trading day, newest first.
    QList<OrderView> expertOrders(const QString& day, int limit) const;
    // Accounts by total assets at the last prices, best first; a team of 0 ranks everyone.
    QList<RankView> rankings(int teamId, int limit) const;
    QList<DealView> deals(qint64 accountId, int limit) const;
    QList<HotStockView> hotStocks(int limit) const;
    std::optional<ReportView> report(qint64 accountId) const;
    // The site of the account's last sign-in, if it ever signed in.
    std::optional<int> lastSite(qint64 accountId) const;
    // Accounts that signed in on the site within `minutes` before `now`.
    QList<qint64> recentSignIns(int siteId, int minutes, const QDateTime& now) const;

private:
    mutable PreparedQueries m_sql;
};

} // namespace morlix::server
