/*
 * Turns order codes into display names and tells which time window a moment falls in. The window
 * checks compare the time as an hhnn number, so 9:20 is 920 and seconds are dropped.
 */
#include "trading/DefineUnit.h"

#include <array>

namespace morlix {

namespace {

// The time of day as the number hhnn: ordering it is ordering the zero-padded "hhnn" text.
int hhnn(const QDateTime& when)
{
    const QTime time = when.time();
    return time.hour() * 100 + time.minute();
}

} // namespace

QString OrderKindName(char kind)
{
    switch (kind) {
    case 'r':
        return QStringLiteral("买入");
    case 'c':
        return QStringLiteral("卖出");
    case 'd':
        return QStringLiteral("撤单");
    case 'e':
        return QStringLiteral("融资买入");
    case 'f':
        return QStringLiteral("卖券还款");
    case 'a':
        return QStringLiteral("融券卖出");
    case 'b':
        return QStringLiteral("买券还券");
    default:
        // An unknown letter gives an empty name, unlike an unknown status, which has a text of its
        // own.
        return {};
    }
}

QString OrderStatusName(quint8 status)
{
    static const std::array<QString, 5> names = {QStringLiteral("已报"), QStringLiteral("已成"),
                                                 QStringLiteral("已撤"), QStringLiteral("废单"),
                                                 QStringLiteral("未知")};
    // Status 4 and anything above it give the last name.
    return status < names.size() ? names.at(status) : names.back();
}

bool isTradingDay(const QDate& day)
{
    const int weekday = day.dayOfWeek();
    // An invalid date has weekday 0 and so is no trading day.
    return weekday >= 1 && weekday <= 5;
}

bool isTradingDay(const QDateTime& when)
{
    return isTradingDay(when.date());
}

bool inSuspensionCheckWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    // Both ends count: 15:00:59 is still 1500 and inside.
    return isTradingDay(when) && t >= 920 && t <= 1500;
}

bool inSettlementWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    // Both ends are outside, so this runs from 15:01 to 16:29, on weekends too.
    return t > 1500 && t < 1630;
}

bool inQuoteWindow(const QDateTime& when)
{
    const int t = hhnn(when);
    return isTradingDay(when) && t >= 920 && t <= 1505;
}

} // namespace morlix
