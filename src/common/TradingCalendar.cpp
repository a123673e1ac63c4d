#include "common/TradingCalendar.h"

namespace morlix {

namespace {

// The time of day as the number hhnn: ordering it is ordering the zero-padded "hhnn" text.
int hhnn(const QDateTime& when)
{
    const QTime time = when.time();
    return time.hour() * 100 + time.minute();
}

} // namespace

bool isTradingDay(const QDate& day)
{
    const int weekday = day.dayOfWeek();
    return weekday >= 1 && weekday <= 5;
}

bool isTradingDay(const QDateTime& when)
{
    return isTradingDay(when.date());
}

bool inSuspensionCheckWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    return isTradingDay(when) && t >= 920 && t <= 1500;
}

bool inSettlementWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    return t > 1500 && t < 1630;
}

bool inQuoteWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    return isTradingDay(when) && t >= 920 && t <= 1505;
}

} // namespace morlix
