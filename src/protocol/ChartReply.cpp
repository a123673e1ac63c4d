/*
 * Writes minute and daily charts as text and reads them back strictly. Both parsers split the
 * reply into records, check the header, then check each bar by itself and against the one before,
 * returning a failure at the first mismatch so that no partial chart gets out. The small readers
 * each demand that the whole text of an item fits, and the writers send prices through whole
 * thousandths before formatting them.
 */
#include "protocol/ChartReply.h"

#include "protocol/PriceText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace morlix {

namespace {

// Splits `text` at `separator` into views; the parts point into `text`.
std::vector<QByteArrayView> split(QByteArrayView text, char separator)
{
    // Empty parts are kept: "a;;b" gives three, and an empty text gives one empty part. The result
    // therefore has at least one element, which the parsers rely on when they take records.front()
    // and reserve size() - 1.
    std::vector<QByteArrayView> parts;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = text.indexOf(separator, start);
        if (end < 0) {
            parts.push_back(text.sliced(start));
            return parts;
        }
        parts.push_back(text.sliced(start, end - start));
        start = end + 1;
    }
}

// Reads a finite, non-negative decimal. The fixed format refuses exponents, from_chars skips no
// blanks, and the ptr check refuses leftovers as in "9.50x". The isfinite test is needed because
// from_chars also accepts "inf" and "nan".
bool readNumber(QByteArrayView text, double& value)
{
    if (text.isEmpty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return error == std::errc() && ptr == end && std::isfinite(value) && value >= 0.0;
}

// Whole numbers from zero up; a value too large for qint64 comes back as an error and is refused.
bool readWhole(QByteArrayView text, qint64& value)
{
    if (text.isEmpty())
        return false;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end && value >= 0;
}

bool readDate(QByteArrayView text, QDate& day)
{
    qint64 digits = 0;
    if (text.size() != 8 || !readWhole(text, digits))
        return false;
    // "20240229" gives 2024, 2 and 29. isValid then refuses days that the calendar lacks, such as
    // 30 February.
    day = QDate(static_cast<int>(digits / 10000), static_cast<int>(digits / 100 % 100),
                static_cast<int>(digits % 100));
    return day.isValid();
}

bool readMinute(QByteArrayView text, int& minute)
{
    qint64 digits = 0;
    // Hour and minute are tested apart, so "2400" and "0960" fail though both are four digits.
    if (text.size() != 4 || !readWhole(text, digits) || digits / 100 > 23 || digits % 100 > 59)
        return false;
    // "0930" reads as 930, which gives 9 * 60 + 30 = 570.
    minute = static_cast<int>(digits / 100 * 60 + digits % 100);
    return true;
}

bool isStockCode(QByteArrayView text)
{
    if (text.size() != 6)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The text names the check that failed, which tells a bad header from a bad bar.
template <typename Chart> Result<Chart> notUnderstood(const char* what)
{
    return Result<Chart>::failure(QStringLiteral("chart reply not understood: %1").arg(QLatin1String(what)));
}

// Thousandths of a yuan: every price the wire carries is a whole number of them.
qint64 thousandthsOf(double price)
{
    // Rounds because the product can fall just below the whole number: 1.005 * 1000.0 gives
    // 1004.9999999999999, which truncation would turn into 1004.
    return std::llround(price * 1000.0);
}

QByteArray dateText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// The padding keeps the four digits that readMinute insists on: 570 becomes "09" and "30".
QByteArray minuteText(int minute)
{
    return QByteArray::number(minute / 60).rightJustified(2, '0') +
           QByteArray::number(minute % 60).rightJustified(2, '0');
}

} // namespace

QByteArray writeMinuteChart(const MinuteChart& chart, int priceDecimals)
{
    QByteArray out;
    // The reserved size is an estimate that saves reallocations; a longer text still grows the
    // array.
    out.reserve(32 + static_cast<qsizetype>(chart.bars.size()) * 32);
    out.append(chart.code).append(',').append(dateText(chart.day)).append(',');
    out.append(priceText(thousandthsOf(chart.prevClose), priceDecimals));
    for (const MinuteBar& bar : chart.bars) {
        out.append(';').append(minuteText(bar.minute)).append(',');
        out.append(priceText(thousandthsOf(bar.price), priceDecimals)).append(',');
        out.append(priceText(thousandthsOf(bar.average), 3)).append(',');
        out.append(QByteArray::number(bar.volume));
    }
    return out;
}

QByteArray writeDayChart(const DayChart& chart, int priceDecimals)
{
    QByteArray out;
    out.reserve(32 + static_cast<qsizetype>(chart.bars.size()) * 48);
    // The count lets parseDayChart notice missing or extra records.
    out.append(chart.code).append(',').append(QByteArray::number(static_cast<qsizetype>(chart.bars.size())));
    for (const DayBar& bar : chart.bars) {
        out.append(';').append(dateText(bar.day)).append(',');
        out.append(priceText(thousandthsOf(bar.open), priceDecimals)).append(',');
        out.append(priceText(thousandthsOf(bar.high), priceDecimals)).append(',');
        out.append(priceText(thousandthsOf(bar.low), priceDecimals)).append(',');
        out.append(priceText(thousandthsOf(bar.close), priceDecimals)).append(',');
        out.append(QByteArray::number(bar.volume));
    }
    return out;
}

Result<MinuteChart> parseMinuteChart(QByteArrayView reply)
{
    const std::vector<QByteArrayView> records = split(reply, ';');
    const std::vector<QByteArrayView> header = split(records.front(), ',');
    MinuteChart chart;
    // The size is tested first, so the indices after it are valid; the same holds for the item
    // checks of the bars.
    if (header.size() != 3 || !isStockCode(header[0]) || !readDate(header[1], chart.day) ||
        !readNumber(header[2], chart.prevClose))
        return notUnderstood<MinuteChart>("header");
    chart.code = header[0].toByteArray();
    chart.bars.reserve(records.size() - 1);
    for (size_t i = 1; i < records.size(); ++i) {
        // A semicolon at the end of the reply makes an empty last record, which has one item
        // instead of four and fails the whole reply.
        const std::vector<QByteArrayView> items = split(records[i], ',');
        MinuteBar bar;
        if (items.size() != 4 || !readMinute(items[0], bar.minute) || !readNumber(items[1], bar.price) ||
            !readNumber(items[2], bar.average) || !readWhole(items[3], bar.volume))
            return notUnderstood<MinuteChart>("minute bar");
        // Minutes must rise strictly, so a repeated minute is refused too. Gaps are accepted.
        if (!chart.bars.empty() && bar.minute <= chart.bars.back().minute)
            return notUnderstood<MinuteChart>("minutes out of order");
        chart.bars.push_back(bar);
    }
    return chart;
}

Result<DayChart> parseDayChart(QByteArrayView reply)
{
    const std::vector<QByteArrayView> records = split(reply, ';');
    const std::vector<QByteArrayView> header = split(records.front(), ',');
    qint64 count = 0;
    // Two bars make three records with the header, so the count must be 2. A header with count 0
    // and no bars is a valid empty chart.
    if (header.size() != 2 || !isStockCode(header[0]) || !readWhole(header[1], count) ||
        count != static_cast<qint64>(records.size() - 1))
        return notUnderstood<DayChart>("header");
    DayChart chart;
    chart.code = header[0].toByteArray();
    chart.bars.reserve(records.size() - 1);
    for (size_t i = 1; i < records.size(); ++i) {
        const std::vector<QByteArrayView> items = split(records[i], ',');
        DayBar bar;
        if (items.size() != 6 || !readDate(items[0], bar.day) || !readNumber(items[1], bar.open) ||
            !readNumber(items[2], bar.high) || !readNumber(items[3], bar.low) ||
            !readNumber(items[4], bar.close) || !readWhole(items[5], bar.volume))
            return notUnderstood<DayChart>("daily bar");
        // With open 9.50 and close 9.80 the low may be at most 9.50 and the high at least 9.80.
        // This also ensures that low does not exceed high.
        if (bar.low > std::min(bar.open, bar.close) || bar.high < std::max(bar.open, bar.close))
            return notUnderstood<DayChart>("daily bar outside its range");
        // As with the minutes, a repeated day is refused, while missing days such as weekends
        // pass.
        if (!chart.bars.empty() && bar.day <= chart.bars.back().day)
            return notUnderstood<DayChart>("days out of order");
        chart.bars.push_back(bar);
    }
    return chart;
}

} // namespace morlix
