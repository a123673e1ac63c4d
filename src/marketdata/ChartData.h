#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <vector>

namespace morlix {

// The two charts of a stock: the trading day's minute line and its daily candles.
enum class ChartKind { Minute, Day };

struct MinuteBar
{
    int minute = 0; // minutes since midnight
    double price = 0.0;
    double average = 0.0;
    qint64 volume = 0; // shares
};

struct MinuteChart
{
    QString code; // six digits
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

struct DayChart
{
    QString code;
    std::vector<DayBar> bars; // oldest first
};

// How many daily bars the client asks for: the most a quote server gives.
inline constexpr int chartDayCount = 500;

// The address of a quote server's chart request for one quote code (market digit and six digits).
QByteArray chartRequestAddress(QByteArrayView serverUrl, QByteArrayView quoteCode, ChartKind kind);

// Reads a "chart.dll" reply: a header record, then one bar a record, records joined by ";" and items by
// ",". A reply that does not read completely (another server's error page, a damaged record, a bar out
// of order) is a failure; nothing of it is used.
[[nodiscard]] Result<MinuteChart> parseMinuteChart(QByteArrayView reply);
[[nodiscard]] Result<DayChart> parseDayChart(QByteArrayView reply);

// The average of the closes of the `days` bars up to each bar; 0 where fewer bars came before.
std::vector<double> movingAverage(const std::vector<DayBar>& bars, int days);

} // namespace morlix
