/*
 * Works out daily price limits: the name gives the rate, while kind, name and previous close
 * decide whether limits exist.
 */
#include "protocol/LimitPrices.h"

#include "protocol/CodeRules.h"

#include <cmath>

namespace morlix {

namespace {

double roundedToCent(double value)
{
    // 1.1 × 9.87 = 10.857 becomes 10.862, then 1086.2, cut to 1086: 10.86.
    return std::trunc((value + 0.005) * 100) / 100;
}

} // namespace

LimitPrices CalcLimitPrices(double rate, double prevClose)
{
    return {roundedToCent((1 + rate) * prevClose), roundedToCent((1 - rate) * prevClose)};
}

double limitRateOf(QStringView name)
{
    return name.contains(u"ST") ? 0.05 : 0.1;
}

std::optional<LimitPrices> stockLimitPrices(int kind, QStringView name, double prevClose)
{
    // Written as a negation so that NaN also gives no limits.
    if (kind == StockKind::Warrant || !(prevClose > 0) || name.startsWith(u'N'))
        return std::nullopt;
    return CalcLimitPrices(limitRateOf(name), prevClose);
}

} // namespace morlix
