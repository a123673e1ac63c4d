#include "SecurityRules.h"

#include "common/GbkCodec.h"
#include "protocol/FeeRates.h"
#include "protocol/LimitPrices.h"

#include <cmath>

namespace morlix::server {

double buyFeeRate(char kind)
{
    return morlix::buyFeeRate(kindOfLetter(kind));
}

double sellFeeRate(char kind)
{
    return morlix::sellFeeRate(kindOfLetter(kind));
}

PriceLimits limitPricesOf(char kind, QByteArrayView gbkName, Mils prevClose)
{
    PriceLimits limits;
    if (kind == 'I')
        return limits;
    const std::optional<LimitPrices> prices =
        stockLimitPrices(kindOfLetter(kind), fromGbk(gbkName), static_cast<double>(prevClose) / 1000.0);
    if (!prices)
        return limits;
    const auto toMils = [](double yuan) { return static_cast<Mils>(std::llround(yuan * 100)) * 10; };
    limits.limited = true;
    limits.upper = toMils(prices->upper);
    limits.lower = toMils(prices->lower);
    return limits;
}

QByteArray amountText(double value)
{
    const double rounded = roundCents(value);
    return QByteArray::number(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

double roundCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace morlix::server
