/*
 * Turns rows of the market, account and session tables into plain view structs, with one SELECT
 * per method. Columns are read by position, so a column added or moved in a SELECT list must be
 * followed in the value(n) calls that read it. Rows are copied out and the statement is finished
 * before a method returns. A failed query looks the same to the caller as one that found nothing:
 * an empty list or no value.
 */
#include "store/CommunityQueries.h"

namespace morlix::server {

namespace {

// Holds the FROM clause as well as the columns, so a caller puts SELECT before it and may add only
// joins, WHERE and what follows. The LEFT JOIN keeps an order whose code has no security row, with
// an empty name.
const QString orderColumns = QStringLiteral(
    "o.id, o.account_id, o.trade_day, o.code, COALESCE(s.name, ''), o.kind, o.price, o.quantity, o.status,"
    " o.deal_price, o.order_time, o.deal_time FROM mk_order o LEFT JOIN mk_security s ON s.code = o.code");

// The price a holding is valued at: the last deal, or the previous close before the first one.
const QString priceNow = QStringLiteral("CASE WHEN s.last > 0 THEN s.last ELSE s.prev_close END");

OrderView orderFrom(const SqlRows& q)
{
    OrderView o;
    o.id = q.value(0).toLongLong();
    o.accountId = q.value(1).toLongLong();
    o.day = q.value(2).toString();
    o.code = q.value(3).toByteArray();
    o.stockName = q.value(4).toByteArray();
    const QByteArray kind = q.value(5).toByteArray();
    // Indexing an empty array is out of range, so an empty kind becomes '?'.
    o.kind = kind.isEmpty() ? '?' : kind[0];
    o.price = q.value(6).toLongLong();
    o.quantity = q.value(7).toLongLong();
    o.status = q.value(8).toInt();
    o.dealPrice = q.value(9).toLongLong();
    o.orderTime = q.value(10).toByteArray();
    o.dealTime = q.value(11).toByteArray();
    return o;
}

QList<OrderView> ordersBy(PreparedQueries& sql, const QString& text, std::initializer_list<QVariant> values)
{
    QList<OrderView> orders;
    const Result<SqlRows*> run = sql.run(text, values);
    if (!run)
        return orders;
    SqlRows& query = **run;
    while (query.next())
        orders.append(orderFrom(query));
    query.finish();
    return orders;
}

} // namespace

// The id is the table's primary key, so at most one row comes back. Unlike the lists below, this
// lookup does not filter out cancel requests (kind 'd').
std::optional<OrderView> CommunityQueries::order(qint64 orderId) const
{
    const QList<OrderView> found = ordersBy(
        m_sql, QStringLiteral("SELECT ") + orderColumns + QStringLiteral(" WHERE o.id = ?"), {orderId});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<OrderView> CommunityQueries::ordersOf(qint64 accountId, const QString& day) const
{
    return ordersBy(m_sql,
                    QStringLiteral("SELECT ") + orderColumns +
                        QStringLiteral(" WHERE o.account_id = ? AND o.trade_day = ? AND o.kind <> 'd'"
                                       " ORDER BY o.id"),
                    {accountId, day});
}

// The extra JOIN can follow directly because orderColumns ends inside the FROM clause. The expert
// flag is the account's present one: an account that loses it drops out of past days too. Sorting
// by descending id before the LIMIT keeps the newest orders.
QList<OrderView> CommunityQueries::expertOrders(const QString& day, int limit) const
{
    return ordersBy(m_sql,
                    QStringLiteral("SELECT ") + orderColumns +
                        QStringLiteral(" JOIN accounts a ON a.id = o.account_id WHERE a.expert = 1 AND"
                                       " o.trade_day = ? AND o.kind <> 'd' ORDER BY o.id DESC LIMIT ?"),
                    {day, limit});
}

// Assets are available plus frozen cash plus holdings at priceNow, divided by 1000.0: 300 shares
// with no deal yet and a previous close of 10500 add 3150. SUM over no holdings is NULL and would
// make the whole total NULL, hence the COALESCE. The team is bound twice, as `? = 0` switches the
// team filter off. Equal assets are ordered by account id, so the cut at LIMIT is repeatable.
// Disabled accounts stay in the ranking and carry their flag.
QList<RankView> CommunityQueries::rankings(int teamId, int limit) const
{
    QList<RankView> rows;
    const Result<SqlRows*> run =
        m_sql.run(QStringLiteral(
                      "SELECT a.name, a.nick_name, a.team_id, m.initial, a.disabled, m.available + m.frozen +"
                      " COALESCE((SELECT SUM(h.quantity * (") +
                      priceNow +
                      QStringLiteral(") / 1000.0) FROM mk_holding h JOIN mk_security s ON s.code = h.code"
                                     " WHERE h.account_id = a.id), 0) AS assets"
                                     " FROM accounts a JOIN mk_account m ON m.account_id = a.id"
                                     " WHERE ? = 0 OR a.team_id = ? ORDER BY assets DESC, a.id LIMIT ?"),
                  {teamId, teamId, limit});
    if (!run)
        return rows;
    SqlRows& q = **run;
    // RankView takes assets before disabled, while the SELECT has them the other way round, so
    // column 5 is read before column 4.
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toDouble(),
                     q.value(5).toDouble(), q.value(4).toBool()});
    q.finish();
    return rows;
}

// Newest deals come first, by id. As with orders, a deal whose security row is gone is still
// listed, with an empty name.
QList<DealView> CommunityQueries::deals(qint64 accountId, int limit) const
{
    QList<DealView> rows;
    const Result<SqlRows*> run =
        m_sql.run(QStringLiteral(
                      "SELECT d.trade_day, d.deal_time, d.code, COALESCE(s.name, ''), d.kind, d.deal_price,"
                      " d.quantity, d.fee, d.profit FROM mk_deal d LEFT JOIN mk_security s ON s.code = d.code"
                      " WHERE d.account_id = ? ORDER BY d.id DESC LIMIT ?"),
                  {accountId, limit});
    if (!run)
        return rows;
    SqlRows& q = **run;
    while (q.next()) {
        const QByteArray kind = q.value(4).toByteArray();
        rows.append({q.value(0).toString(), q.value(1).toByteArray(), q.value(2).toByteArray(),
                     q.value(3).toByteArray(), kind.isEmpty() ? '?' : kind[0], q.value(5).toLongLong(),
                     q.value(6).toLongLong(), q.value(7).toDouble(), q.value(8).toDouble()});
    }
    q.finish();
    return rows;
}

// Securities without volume are left out, so the list can be shorter than the limit. The code
// settles ties in turnover.
QList<HotStockView> CommunityQueries::hotStocks(int limit) const
{
    QList<HotStockView> rows;
    const Result<SqlRows*> run =
        m_sql.run(QStringLiteral("SELECT code, name, last, prev_close, volume, turnover FROM mk_security"
                                 " WHERE volume > 0 ORDER BY turnover DESC, code LIMIT ?"),
                  {limit});
    if (!run)
        return rows;
    SqlRows& q = **run;
    while (q.next())
        rows.append({q.value(0).toByteArray(), q.value(1).toByteArray(), q.value(2).toLongLong(),
                     q.value(3).toLongLong(), q.value(4).toLongLong(), q.value(5).toDouble()});
    q.finish();
    return rows;
}

// Market value is worked out as in rankings() but kept apart from the cash, so total assets are
// available + frozen + marketValue. An account without a market row gives no value, not a report
// of zeros.
std::optional<ReportView> CommunityQueries::report(qint64 accountId) const
{
    const Result<SqlRows*> run = m_sql.run(
        QStringLiteral("SELECT m.initial, m.available, m.frozen, COALESCE((SELECT SUM(h.quantity * (") +
            priceNow +
            QStringLiteral(") / 1000.0) FROM mk_holding h JOIN mk_security s ON s.code = h.code"
                           " WHERE h.account_id = m.account_id), 0), m.days, m.day_gain, m.week_gain,"
                           " m.month_gain, m.sells, m.wins, m.traded_amount FROM mk_account m"
                           " WHERE m.account_id = ?"),
        {accountId});
    if (!run)
        return std::nullopt;
    SqlRows& q = **run;
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    ReportView r;
    r.initial = q.value(0).toDouble();
    r.available = q.value(1).toDouble();
    r.frozen = q.value(2).toDouble();
    r.marketValue = q.value(3).toDouble();
    r.days = q.value(4).toInt();
    r.dayGain = q.value(5).toDouble();
    r.weekGain = q.value(6).toDouble();
    r.monthGain = q.value(7).toDouble();
    r.sells = q.value(8).toInt();
    r.wins = q.value(9).toInt();
    r.tradedAmount = q.value(10).toDouble();
    q.finish();
    return r;
}

// The sessions table is keyed by account, so there is at most one row and no ordering is needed.
std::optional<int> CommunityQueries::lastSite(qint64 accountId) const
{
    const Result<SqlRows*> run =
        m_sql.run(QStringLiteral("SELECT site_id FROM sessions WHERE account_id = ?"), {accountId});
    if (!run)
        return std::nullopt;
    SqlRows& q = **run;
    std::optional<int> site;
    if (q.next())
        site = q.value(0).toInt();
    q.finish();
    return site;
}

// The bound is inclusive and there is no upper one, so a sign-in stamped later than `now` counts
// as well. Widening to qint64 comes before the multiplication: 30 minutes give 1800000 ms, but in
// int anything above 35791 minutes would overflow. With one session row per account, no id appears
// twice.
QList<qint64> CommunityQueries::recentSignIns(int siteId, int minutes, const QDateTime& now) const
{
    QList<qint64> ids;
    const Result<SqlRows*> run =
        m_sql.run(QStringLiteral("SELECT account_id FROM sessions WHERE site_id = ? AND signed_in_ms >= ?"),
                  {siteId, now.toMSecsSinceEpoch() - qint64(minutes) * 60 * 1000});
    if (!run)
        return ids;
    SqlRows& q = **run;
    while (q.next())
        ids.append(q.value(0).toLongLong());
    q.finish();
    return ids;
}

} // namespace morlix::server
