#pragma once

#include "QuoteBoard.h"
#include "SecurityRules.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QTime>

#include <vector>

namespace morlix::server {

// One minute of a security's day: the last price of the minute, the day's average price up to it and
// the shares traded within it.
struct MinuteBar
{
    int minute = 0; // minutes since midnight
    Mils price = 0;
    Mils average = 0;
    qint64 volume = 0;
    // The day's shares traded up to the end of the minute, so far.
    qint64 total = 0;
};

// After the last minute of a day: every minute of the day is before it.
constexpr int dayEndMinute = 24 * 60;

struct DayBar
{
    QDate day;
    Mils open = 0;
    Mils high = 0;
    Mils low = 0;
    Mils close = 0;
    qint64 volume = 0; // shares
};

// The day's minute line of every security as the market's process samples it from the board: each
// sample adds a bar for a new minute or updates the minute's bar. The finished minutes go to the
// database, where every process reads them; memory keeps only the minutes not stored yet.
class MinuteLines
{
public:
    void clear() { m_lines.clear(); }
    bool empty() const { return m_lines.isEmpty(); }
    void sample(const QuoteBoard& board, const QTime& now);
    // The bars of `code` (six digits) not stored yet, oldest first.
    const std::vector<MinuteBar>& bars(const QByteArray& code) const;
    // Goes on from a stored line that ends at `minute` with `total` shares traded: the next samples
    // count the shares traded after it.
    void resume(const QByteArray& code, int minute, qint64 total);

    struct Unstored
    {
        QByteArray code;
        MinuteBar bar;
    };
    // The bars of the minutes before `minute` that are not stored yet.
    QList<Unstored> finishedBefore(int minute) const;
    // Those bars were stored: memory lets them go.
    void stored(int beforeMinute);

private:
    struct Line
    {
        std::vector<MinuteBar> bars;
        qint64 sampledVolume = 0;
        int storedUpTo = -1;
    };
    QHash<QByteArray, Line> m_lines;
};

// The `days` trading days before `firstDay` of a security that closed at `lastClose` the day before
// `firstDay`, oldest first. The same inputs always give the same bars, and every day stays inside the
// security's daily limits.
QList<DayBar> syntheticHistory(const SecurityInfo& info, Mils lastClose, const QDate& firstDay, int days);

// The price a security closed at on the day before the market's first day: its listed price.
Mils listedPrevClose(const QByteArray& code);

// "chart.dll?kind=minute": the security's minute line of `day`.
QByteArray minuteChartText(const SecurityQuote& quote, const QDate& day, const std::vector<MinuteBar>& bars);
// "chart.dll?kind=day": the security's daily bars, oldest first.
QByteArray dayChartText(const SecurityQuote& quote, const QList<DayBar>& bars);

} // namespace morlix::server
