#include "MarketElection.h"
#include "MarketState.h"

// Several server processes may share one PostgreSQL store. One of them runs the market (the price walk
// and the matching of resting orders); every process takes orders and answers quotes. What they share
// lives in the database: the runner writes the board each step, and the others read it back.

namespace morlix::server {

namespace {

// How old the board a process answers quotes from may be, at most (the runner steps every 2 s).
constexpr qint64 boardAgeMs = 1000;

const QString quoteColumns =
    QStringLiteral("code, open, last, high, low, volume, turnover, traded, suspended FROM mk_security");

void applyQuoteRow(const SqlRows& row, SecurityQuote& quote)
{
    const Mils open = row.value(1).toLongLong();
    const Mils last = row.value(2).toLongLong();
    const Mils high = row.value(3).toLongLong();
    const Mils low = row.value(4).toLongLong();
    const qint64 volume = row.value(5).toLongLong();
    const double turnover = row.value(6).toDouble();
    const bool traded = row.value(7).toBool();
    const bool suspended = row.value(8).toBool();
    if (open == quote.open && last == quote.last && high == quote.high && low == quote.low &&
        volume == quote.volume && turnover == quote.turnover && traded == quote.traded &&
        suspended == quote.suspended)
        return;
    quote.open = open;
    quote.last = last;
    quote.high = high;
    quote.low = low;
    quote.volume = volume;
    quote.turnover = turnover;
    quote.traded = traded;
    quote.suspended = suspended;
    ++quote.version;
}

} // namespace

bool Market::sharedStore() const
{
    return m_state->sql.dialect() == SqlDialect::Postgres;
}

Result<QList<OrderRow>> Market::readRestingRows()
{
    const Result<SqlRows*> q = m_state->sql.run(
        QStringLiteral("SELECT id, account_id, code, kind, price, quantity, frozen, order_time FROM mk_order"
                       " WHERE status = 0 ORDER BY id") +
            lockedForUpdate(m_state->sql.dialect()),
        {});
    if (!q)
        return Result<QList<OrderRow>>::failure(loggedDatabaseFailure().error());
    QList<OrderRow> rows;
    while ((*q)->next()) {
        OrderRow order;
        order.id = (*q)->value(0).toLongLong();
        order.accountId = (*q)->value(1).toLongLong();
        order.code = (*q)->value(2).toByteArray();
        order.kind = (*q)->value(3).toByteArray().front();
        order.price = (*q)->value(4).toLongLong();
        order.quantity = (*q)->value(5).toLongLong();
        order.frozen = (*q)->value(6).toDouble();
        order.orderTime = (*q)->value(7).toByteArray();
        rows.append(order);
    }
    (*q)->finish();
    return rows;
}

Status Market::readResting()
{
    const Result<QList<OrderRow>> rows = readRestingRows();
    if (!rows)
        return Status::failure(rows.error());
    m_state->resting.clear();
    for (const OrderRow& order : *rows)
        m_state->resting[order.code].append(order);
    return Status::success();
}

Result<QDate> Market::lockMarketDay()
{
    // Everyone who writes quotes or settles the day locks this row first, so one does at a time.
    const Result<SqlRows*> q =
        m_state->sql.run(QStringLiteral("SELECT value FROM mk_state WHERE key = 'trade_day'") +
                             lockedForUpdate(m_state->sql.dialect()),
                         {});
    if (!q)
        return Result<QDate>::failure(loggedDatabaseFailure().error());
    const QDate day = (*q)->next() ? QDate::fromString((*q)->value(0).toString(), Qt::ISODate) : QDate();
    (*q)->finish();
    return day;
}

Status Market::checkLockHolder()
{
    if (m_lockHolder == 0)
        return Status::success();
    // PostgreSQL shows a lock of one 64-bit key as its high and low halves.
    const Result<SqlRows*> q = m_state->sql.run(
        QStringLiteral(
            "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND classid = ? AND objid = ?"
            " AND objsubid = 1 AND pid = ? AND granted"),
        {MarketElection::lockKey >> 32, MarketElection::lockKey & 0xffffffff, m_lockHolder});
    if (!q)
        return loggedDatabaseFailure();
    const bool holds = (*q)->next() && (*q)->value(0).toLongLong() == 1;
    (*q)->finish();
    // The election notices at its next poll and stops the market's timer.
    return holds ? Status::success()
                 : databaseFailure(m_db, QStringLiteral("this process no longer holds the market's lock"));
}

Status Market::refreshQuotes(const QByteArray& code)
{
    const Result<SqlRows*> rows =
        code.isEmpty()
            ? m_state->sql.run(QStringLiteral("SELECT ") + quoteColumns, {})
            : m_state->sql.run(QStringLiteral("SELECT ") + quoteColumns + QStringLiteral(" WHERE code = ?"),
                               {code});
    if (!rows)
        return loggedDatabaseFailure();
    const QList<SecurityQuote>& quotes = m_state->board.quotes();
    while ((*rows)->next()) {
        SecurityQuote* quote = m_state->board.find((*rows)->value(0).toByteArray());
        if (!quote)
            continue;
        applyQuoteRow(**rows, *quote);
        // What the database holds needs no writing back.
        m_state->persistedVersions[static_cast<size_t>(quote - quotes.data())] = quote->version;
    }
    (*rows)->finish();
    if (code.isEmpty())
        m_state->boardReadAtMs = m_clock.tickMs();
    return Status::success();
}

void Market::refreshBoardIfOld()
{
    if (sharedStore() && m_clock.tickMs() - m_state->boardReadAtMs >= boardAgeMs)
        static_cast<void>(refreshQuotes(QByteArray()));
}

} // namespace morlix::server
