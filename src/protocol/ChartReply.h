#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>

#include <vector>

namespace morlix {

// A quote server's "chart.dll" reply: a header record, then one bar a record; records joined by ";",
// items by ",". Prices have the security's places (two, three for warrants), the minute line's
// average always three.

struct MinuteBar
{
    int minute = 0; // minutes since midnight, "HHmm" on the wire
    double price = 0.0;
    double average = 0.0;
    qint64 volume = 0; // shares
};

// The header "code,yyyyMMdd,previous close", then "HHmm,price,average,volume" per minute.
struct MinuteChart
{
    QByteArray code; // six digits
    QDate day;
    double prevClose = 0.0;
    std::vector<MinuteBar> bars; // oldest first
};

struct DayBar
{
    QDate day;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    qint64 volume = 0; // shares
};

// The header "code,count", then "yyyyMMdd,open,high,low,close,volume" per day.
struct DayChart
{
    QByteArray code;          // six digits
    std::vector<DayBar> bars; // oldest first
};

// Prices are written at `priceDecimals` places, rounded to the nearest thousandth first.
QByteArray writeMinuteChart(const MinuteChart& chart, int priceDecimals);
QByteArray writeDayChart(const DayChart& chart, int priceDecimals);

// A reply that does not read completely (another server's error page, a damaged record, a bar out of
// order, a daily bar outside its own range, a count that is not the number of bars) is a failure;
// nothing of it is used.
[[nodiscard]] Result<MinuteChart> parseMinuteChart(QByteArrayView reply);
[[nodiscard]] Result<DayChart> parseDayChart(QByteArrayView reply);

} // namespace morlix
