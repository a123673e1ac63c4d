/*
 * Turns order kind letters and status numbers into Chinese names. Both are plain lookups that
 * differ on unknown input: a letter gives an empty text, a number the last name of its table.
 */
#include "protocol/DefineUnit.h"

#include <array>

namespace morlix {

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
        return {};
    }
}

QString OrderStatusName(quint8 status)
{
    // The name for unknown numbers must stay last, because names.back() serves as the fallback:
    // status 7 reads as entry 4.
    static const std::array<QString, 5> names = {QStringLiteral("已报"), QStringLiteral("已成"),
                                                 QStringLiteral("已撤"), QStringLiteral("废单"),
                                                 QStringLiteral("未知")};
    return status < names.size() ? names.at(status) : names.back();
}

} // namespace morlix
