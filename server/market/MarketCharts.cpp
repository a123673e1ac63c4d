/*
 * Builds the minute and day charts and keeps the tables they are drawn from. A minute chart joins
 * the bars in mk_minute_bar with those still in m_state->minuteLines; storeMinuteBars carries
 * finished minutes from memory to the table, and resumeMinuteLines tells the memory where the
 * table ends. A day chart joins stored days, the current day from the board and, where these are
 * too few, generated history. That history is anchored on a first day which recordFirstDay writes
 * once and loadFirstDay reads back.
 */
#include "Market.h"

#include "MarketState.h"

#include <algorithm>

namespace morlix::server {

namespace {

// How many days of history are generated, whatever count a chart asks for. The request's count
// decides afterwards how many of them are shown.
constexpr int syntheticDays = 120;

int minuteOfDay(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

// The order by minute matters to minuteChartReply, which takes the last bar as the newest. A day
// without bars gives an empty list, not a failure.
Result<std::vector<MinuteBar>> storedMinuteBars(PreparedQueries& sql, const QByteArray& code,
                                                const QDate& day)
{
    const Result<SqlRows*> q = sql.run(
        QStringLiteral(
            "SELECT minute, price, average, volume, total FROM mk_minute_bar WHERE code = ? AND day = ?"
            " ORDER BY minute"),
        {code, dayText(day)});
    if (!q)
        return Result<std::vector<MinuteBar>>::failure(loggedDatabaseFailure().error());
    std::vector<MinuteBar> bars;
    while ((*q)->next()) {
        bars.push_back({(*q)->value(0).toInt(), (*q)->value(1).toLongLong(), (*q)->value(2).toLongLong(),
                        (*q)->value(3).toLongLong(), (*q)->value(4).toLongLong()});
    }
    (*q)->finish();
    return bars;
}

} // namespace

Result<QByteArray> Market::minuteChartReply(QByteArrayView stock)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    refreshBoardIfOld();
    const SecurityQuote* quote = m_state->board.findRequested(stock);
    // An unknown stock is answered with an empty reply that counts as success; dayChartReply does
    // the same.
    if (!quote)
        return QByteArray();
    const int now = minuteOfDay(m_clock.now().time());
    // Alone on its store this process runs the market: deals made since the last step belong to the
    // current minute.
    if (!sharedStore() && matchingOpen())
        m_state->minuteLines.sample(m_state->board, m_clock.now().time());
    Result<std::vector<MinuteBar>> stored =
        storedMinuteBars(m_state->sql, quote->info.code, m_state->tradeDay);
    if (!stored)
        return Result<QByteArray>::failure(stored.error());
    std::vector<MinuteBar> bars = std::move(stored).value();
    // With nothing stored, -1 lets a bar of any minute through the comparison below, minute 0
    // included.
    const int lastStored = bars.empty() ? -1 : bars.back().minute;
    const qint64 storedTotal = bars.empty() ? 0 : bars.back().total;
    // Memory may still hold minutes that are in the table already. With 570 (9:30) stored last,
    // bars 569 and 570 are passed over and 571 is added, so no minute is drawn twice and the order
    // is kept.
    for (const MinuteBar& bar : m_state->minuteLines.bars(quote->info.code)) {
        if (bar.minute > lastStored)
            bars.push_back(bar);
    }
    // A process that does not run the market draws the minute in progress from its board.
    if (bars.empty() || bars.back().minute == lastStored) {
        // Reached when memory added nothing after the stored bars. The volume must exceed what is
        // stored, which also keeps the division below away from zero, and the minute must be a new
        // one.
        if (matchingOpen() && quote->traded && quote->volume > storedTotal && now > lastStored) {
            // The quote counts the whole day, so the bar's own volume is the difference: 5000 now
            // with 4200 stored gives 800. The average is turnover over volume in thousandths:
            // 61700 over 5000 shares gives 12340, which is 12.34.
            bars.push_back({now, quote->last,
                            std::llround(quote->turnover * 1000.0 / static_cast<double>(quote->volume)),
                            quote->volume - storedTotal, quote->volume});
        }
    }
    return minuteChartText(*quote, m_state->tradeDay, bars);
}

// Writes the bars of minutes before beforeMinute in one transaction. The upsert lets a minute that
// is written again replace its row instead of failing on the key.
Status Market::storeMinuteBars(int beforeMinute)
{
    const QList<MinuteLines::Unstored> finished = m_state->minuteLines.finishedBefore(beforeMinute);
    // Leaves before a transaction is opened, so a call with no finished minute costs no database
    // work.
    if (finished.isEmpty())
        return Status::success();
    SqlTransaction transaction(m_db);
    if (Status begun = transaction.begun(); !begun)
        return begun;
    const QString day = dayText(m_state->tradeDay);
    for (const MinuteLines::Unstored& item : finished) {
        const MinuteBar& bar = item.bar;
        if (!m_state->sql.run(
                QStringLiteral(
                    "INSERT INTO mk_minute_bar (code, day, minute, price, average, volume, total)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (code, day, minute) DO UPDATE SET"
                    " price = excluded.price, average = excluded.average, volume = excluded.volume,"
                    " total = excluded.total"),
                {item.code, day, bar.minute, bar.price, bar.average, bar.volume, bar.total}))
            return loggedDatabaseFailure();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed;
    // Told after the commit: had any write failed, the method would have returned with these
    // minutes still unmarked in memory.
    m_state->minuteLines.stored(beforeMinute);
    return Status::success();
}

// Needs m_state->tradeDay to be set, since it looks for that day's bars. A code without bars on
// that day gets no resume call.
Status Market::resumeMinuteLines()
{
    // The total is the day's running volume, so the largest minute and the largest total both
    // describe the last stored bar.
    const Result<SqlRows*> q = m_state->sql.run(
        QStringLiteral("SELECT code, MAX(minute), MAX(total) FROM mk_minute_bar WHERE day = ? GROUP BY code"),
        {dayText(m_state->tradeDay)});
    if (!q)
        return loggedDatabaseFailure();
    while ((*q)->next())
        m_state->minuteLines.resume((*q)->value(0).toByteArray(), (*q)->value(1).toInt(),
                                    (*q)->value(2).toLongLong());
    (*q)->finish();
    return Status::success();
}

// Replies with at most count bars, oldest first. Real days take precedence, and generated ones
// fill what is missing in front of them.
Result<QByteArray> Market::dayChartReply(QByteArrayView stock, int count)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    const SecurityQuote* quote = m_state->board.findRequested(stock);
    if (!quote)
        return QByteArray();
    // The newest days must come first for LIMIT to keep the right ones; the list is turned round
    // below to run forward in time.
    const Result<SqlRows*> q = m_state->sql.run(
        QStringLiteral("SELECT day, open, high, low, close, volume FROM mk_day_bar WHERE code = ?"
                       " ORDER BY day DESC LIMIT ?"),
        {quote->info.code, count});
    if (!q)
        return Result<QByteArray>::failure(loggedDatabaseFailure().error());
    QList<DayBar> run;
    while ((*q)->next()) {
        run.append({QDate::fromString((*q)->value(0).toString(), Qt::ISODate), (*q)->value(1).toLongLong(),
                    (*q)->value(2).toLongLong(), (*q)->value(3).toLongLong(), (*q)->value(4).toLongLong(),
                    (*q)->value(5).toLongLong()});
    }
    (*q)->finish();
    std::reverse(run.begin(), run.end());
    if (quote->traded)
        run.append({m_state->tradeDay, quote->open, quote->high, quote->low, quote->last, quote->volume});
    // The current day can push the list over the limit: with count 60 and 60 stored days it holds
    // 61, and the oldest goes. After this the number missing cannot be negative.
    while (run.size() > count)
        run.removeFirst();

    QList<DayBar> bars;
    if (const int missing = count - static_cast<int>(run.size()); missing > 0) {
        const Mils listed = listedPrevClose(quote->info.code);
        // The listed previous close is preferred as the anchor; the quote's own stands in when the
        // list has no positive one.
        const Mils anchor = listed > 0 ? listed : quote->prevClose;
        const QList<DayBar> history = syntheticHistory(quote->info, anchor, m_state->firstDay, syntheticDays);
        // Keeps the newest part of the history, next to the real days: of 120 generated bars with
        // 50 missing, those from index 70 on. A history shorter than the gap is taken whole, and
        // the chart then has fewer than count bars.
        bars = history.mid(std::max<qsizetype>(0, history.size() - missing));
    }
    bars.append(run);
    return dayChartText(*quote, bars);
}

// Opens no transaction of its own, so after a failure midway it is up to the caller whether the
// earlier rows stay. Writing the same day again replaces its bars.
Status Market::writeDayBars(const QDate& day)
{
    for (const SecurityQuote& quote : m_state->board.quotes()) {
        // A stock without a deal has no open, high or low to record, so the day gets no bar for
        // it.
        if (!quote.traded)
            continue;
        if (!m_state->sql.run(
                QStringLiteral("INSERT INTO mk_day_bar (code, day, open, high, low, close, volume)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (code, day) DO UPDATE SET"
                               " open = excluded.open, high = excluded.high, low = excluded.low,"
                               " close = excluded.close, volume = excluded.volume"),
                {quote.info.code, dayText(day), quote.open, quote.high, quote.low, quote.last, quote.volume}))
            return loggedDatabaseFailure();
    }
    return Status::success();
}

Status Market::loadFirstDay()
{
    const Result<SqlRows*> q =
        m_state->sql.run(QStringLiteral("SELECT value FROM mk_state WHERE key = 'first_day'"), {});
    if (!q)
        return loggedDatabaseFailure();
    const QDate first = (*q)->next() ? QDate::fromString((*q)->value(0).toString(), Qt::ISODate) : QDate();
    (*q)->finish();
    // A missing or unreadable date falls back to the trade day, which therefore has to be set
    // before this call.
    m_state->firstDay = first.isValid() ? first : m_state->tradeDay;
    return Status::success();
}

// The date recorded first stays: a later call leaves the row alone and still succeeds. The value
// in m_state->firstDay is not changed here.
Status Market::recordFirstDay(const QDate& day)
{
    if (!m_state->sql.run(QStringLiteral("INSERT INTO mk_state (key, value) VALUES ('first_day', ?)"
                                         " ON CONFLICT (key) DO NOTHING"),
                          {dayText(day)}))
        return loggedDatabaseFailure();
    return Status::success();
}

} // namespace morlix::server
