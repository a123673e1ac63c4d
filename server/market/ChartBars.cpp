/*
 * Makes the data behind the price charts: minute bars sampled from live quotes, and invented daily
 * bars for the days before. MinuteLines turns running day totals into volumes per minute;
 * finishedBefore() hands out closed minutes for storing, stored() then drops them, and resume()
 * picks a line up from a stored total. syntheticHistory() draws its figures from the security's
 * code, so the same inputs give the same history. The text functions convert thousandths to yuan
 * for the chart writers.
 */
#include "ChartBars.h"

#include "BitMix.h"
#include "SecurityCatalog.h"

#include "common/TradingCalendar.h"
#include "protocol/ChartReply.h"

#include <algorithm>
#include <cmath>

namespace morlix::server {

namespace {

// FNV-1a of the code: the same in every process, unlike a seeded hash.
quint64 codeKey(const QByteArray& code)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char c : code) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A number in [0, 1) that depends only on the code, the day's place in the history and a salt.
double unitDraw(quint64 code, int day, int salt)
{
    // The salt sits in the top byte, so several draws for one day come out unrelated to each
    // other.
    const quint64 x = mixBits(code ^ (static_cast<quint64>(day) * 0x9e3779b97f4a7c15ULL) ^
                              (static_cast<quint64>(salt) << 56));
    // Keeps the top 53 bits, as many as a double holds exactly, so the result cannot round up to
    // 1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ULL << 53);
}

// Rounds to the nearest multiple of the tick, never below one tick: with a tick of 10, 12344
// becomes 12340 and 3 becomes 10.
Mils toTick(double price, Mils tick)
{
    const Mils mils = std::llround(price / static_cast<double>(tick)) * tick;
    return std::max(mils, tick);
}

QDate previousTradingDay(QDate day)
{
    do {
        day = day.addDays(-1);
    } while (!isTradingDay(day));
    return day;
}

// The chart reply carries prices in yuan; the writer rounds them back to the same thousandths.
double yuanOf(Mils price)
{
    return static_cast<double>(price) / 1000.0;
}

} // namespace

void MinuteLines::sample(const QuoteBoard& board, const QTime& now)
{
    const int minute = now.hour() * 60 + now.minute();
    for (const SecurityQuote& quote : board.quotes()) {
        if (!quote.traded || quote.volume <= 0)
            continue;
        Line& line = m_lines[quote.info.code];
        // A day total below the one sampled cannot continue this line, so it starts afresh,
        // without old bars.
        if (quote.volume < line.sampledVolume)
            line = Line();
        const bool newMinute = line.bars.empty() || line.bars.back().minute != minute;
        // A minute stored already (the clock went back) is not written again: its shares count in the
        // next minute.
        if (newMinute && minute <= line.storedUpTo)
            continue;
        // Quotes carry the day's total, so a bar's volume is the growth since the last sample:
        // from 1000 to 1500 adds 500.
        const qint64 traded = quote.volume - line.sampledVolume;
        line.sampledVolume = quote.volume;
        // Turnover in yuan over shares gives thousandths: 12345 yuan for 1000 shares is 12345, or
        // 12.345 yuan. The volume check above rules out a division by zero.
        const Mils average = std::llround(quote.turnover * 1000.0 / static_cast<double>(quote.volume));
        if (newMinute) {
            line.bars.push_back({minute, quote.last, average, traded, quote.volume});
        } else {
            MinuteBar& bar = line.bars.back();
            bar.price = quote.last;
            bar.average = average;
            bar.volume += traded;
            bar.total = quote.volume;
        }
    }
}

void MinuteLines::resume(const QByteArray& code, int minute, qint64 total)
{
    Line& line = m_lines[code];
    line.bars.clear();
    // Sampling goes on from this total: after resuming at 5000, a quote of 5200 makes a bar of 200
    // rather than counting the whole day again.
    line.sampledVolume = total;
    line.storedUpTo = minute;
}

QList<MinuteLines::Unstored> MinuteLines::finishedBefore(int minute) const
{
    QList<Unstored> finished;
    for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
        for (const MinuteBar& bar : it->bars) {
            // The given minute itself is left out, so passing the current one skips the bar that
            // may still grow.
            if (bar.minute < minute)
                finished.append({it.key(), bar});
        }
    }
    return finished;
}

void MinuteLines::stored(int beforeMinute)
{
    for (Line& line : m_lines) {
        const auto firstKept =
            std::find_if(line.bars.begin(), line.bars.end(),
                         [beforeMinute](const MinuteBar& bar) { return bar.minute >= beforeMinute; });
        // Remembers the last dropped minute so that sample() does not open it again; the maximum
        // keeps the mark from moving back.
        if (firstKept != line.bars.begin())
            line.storedUpTo = std::max(line.storedUpTo, std::prev(firstKept)->minute);
        line.bars.erase(line.bars.begin(), firstKept);
    }
}

// An unknown code gives a shared empty list. The reference points into the table, so it should not
// be held across calls that change the lines.
const std::vector<MinuteBar>& MinuteLines::bars(const QByteArray& code) const
{
    static const std::vector<MinuteBar> none;
    const auto it = m_lines.constFind(code);
    return it == m_lines.cend() ? none : it->bars;
}

QList<DayBar> syntheticHistory(const SecurityInfo& info, Mils lastClose, const QDate& firstDay, int days)
{
    QList<DayBar> bars(days);
    const quint64 key = codeKey(info.code);
    const Mils tick = tickOf(info.kind);
    const bool index = info.kind == 'I';
    QDate day = firstDay;
    Mils close = std::max(lastClose, tick);
    // Walks back from the known close: each day's previous close follows from its close and a drawn change.
    for (int back = 1; back <= days; ++back) {
        day = previousTradingDay(day);
        // The change lies within 3.5% either way. A draw of 0.75 gives 1.75%, so a close of 10000
        // follows a previous close of 9830 on a tick of 10.
        const double change = (unitDraw(key, back, 0) - 0.5) * 0.07;
        const Mils prevClose = toTick(static_cast<double>(close) / (1.0 + change), tick);
        const PriceLimits limits = limitPricesOf(info.kind, info.name, prevClose);
        // Without a daily limit the range is half to double the previous close, and the lower end
        // stays at one tick or more.
        const Mils lower = limits.limited ? limits.lower : std::max(tick, prevClose / 2);
        const Mils upper = limits.limited ? limits.upper : prevClose * 2;
        // Filled from the end, so the list runs from the oldest day to the trading day before
        // firstDay.
        DayBar& bar = bars[days - back];
        bar.day = day;
        bar.close = std::clamp(close, lower, upper);
        const double gap = (unitDraw(key, back, 1) - 0.5) * 0.02;
        bar.open = std::clamp(toTick(static_cast<double>(prevClose) * (1.0 + gap), tick), lower, upper);
        const double reachUp = unitDraw(key, back, 2) * 0.025;
        const double reachDown = unitDraw(key, back, 3) * 0.025;
        // Open and close are already within the limits, so the clamp's bounds cannot cross, and
        // the high is never below either of them. The low mirrors this.
        bar.high =
            std::clamp(toTick(static_cast<double>(std::max(bar.open, bar.close)) * (1.0 + reachUp), tick),
                       std::max(bar.open, bar.close), upper);
        bar.low =
            std::clamp(toTick(static_cast<double>(std::min(bar.open, bar.close)) * (1.0 - reachDown), tick),
                       lower, std::min(bar.open, bar.close));
        const qint64 lots = static_cast<qint64>(2000 + unitDraw(key, back, 4) * 60000);
        bar.volume = index ? lots * 100'000 : lots * 100;
        // The day before must have closed at this day's previous close, which links the bars into
        // one series.
        close = prevClose;
    }
    return bars;
}

Mils listedPrevClose(const QByteArray& code)
{
    // Built once at the first call, then looked up; a code that is not listed gives 0.
    static const QHash<QByteArray, Mils> listed = [] {
        QHash<QByteArray, Mils> prices;
        for (const ListedSecurity& security : listedSecurities())
            prices.insert(security.code, security.prevClose);
        return prices;
    }();
    return listed.value(code, 0);
}

QByteArray minuteChartText(const SecurityQuote& quote, const QDate& day, const std::vector<MinuteBar>& bars)
{
    morlix::MinuteChart chart{quote.info.code, day, yuanOf(quote.prevClose), {}};
    chart.bars.reserve(bars.size());
    for (const MinuteBar& bar : bars)
        chart.bars.push_back({bar.minute, yuanOf(bar.price), yuanOf(bar.average), bar.volume});
    return writeMinuteChart(chart, quote.decimals());
}

QByteArray dayChartText(const SecurityQuote& quote, const QList<DayBar>& bars)
{
    morlix::DayChart chart{quote.info.code, {}};
    chart.bars.reserve(static_cast<std::size_t>(bars.size()));
    for (const DayBar& bar : bars) {
        chart.bars.push_back(
            {bar.day, yuanOf(bar.open), yuanOf(bar.high), yuanOf(bar.low), yuanOf(bar.close), bar.volume});
    }
    return writeDayChart(chart, quote.decimals());
}

} // namespace morlix::server
