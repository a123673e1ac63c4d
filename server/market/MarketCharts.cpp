#include "Market.h"

#include "MarketState.h"

#include <algorithm>

namespace morlix::server {

namespace {

constexpr int syntheticDays = 120;

} // namespace

Result<QByteArray> Market::minuteChartReply(QByteArrayView stock)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    const SecurityQuote* quote = m_state->board.findRequested(stock);
    if (!quote)
        return QByteArray();
    // Deals made since the last step belong to the current minute.
    if (matchingOpen())
        m_state->minuteLines.sample(m_state->board, m_clock.now().time());
    return minuteChartText(*quote, m_state->tradeDay, m_state->minuteLines.bars(quote->info.code));
}

Result<QByteArray> Market::dayChartReply(QByteArrayView stock, int count)
{
    if (Status loaded = ensureLoaded(); !loaded)
        return Result<QByteArray>::failure(loaded.error());
    const SecurityQuote* quote = m_state->board.findRequested(stock);
    if (!quote)
        return QByteArray();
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
    while (run.size() > count)
        run.removeFirst();

    QList<DayBar> bars;
    if (const int missing = count - static_cast<int>(run.size()); missing > 0) {
        const Mils listed = listedPrevClose(quote->info.code);
        const Mils anchor = listed > 0 ? listed : quote->prevClose;
        const QList<DayBar> history = syntheticHistory(quote->info, anchor, m_state->firstDay, syntheticDays);
        bars = history.mid(std::max<qsizetype>(0, history.size() - missing));
    }
    bars.append(run);
    return dayChartText(*quote, bars);
}

Status Market::writeDayBars(const QDate& day)
{
    for (const SecurityQuote& quote : m_state->board.quotes()) {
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
    m_state->firstDay = first.isValid() ? first : m_state->tradeDay;
    return Status::success();
}

Status Market::recordFirstDay(const QDate& day)
{
    if (!m_state->sql.run(QStringLiteral("INSERT INTO mk_state (key, value) VALUES ('first_day', ?)"
                                         " ON CONFLICT (key) DO NOTHING"),
                          {dayText(day)}))
        return loggedDatabaseFailure();
    return Status::success();
}

} // namespace morlix::server
