/*
 * Works out fee rates and daily limits from a security's kind, name and previous close by the
 * shared protocol rules, and reads price text. The fee functions only translate the kind letter;
 * limits and parsed prices come back as whole mils.
 */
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
    // Rounds to whole cents before scaling, so a double just under 11.55 still gives 11550.
    const auto toMils = [](double yuan) { return static_cast<Mils>(std::llround(yuan * 100)) * 10; };
    limits.limited = true;
    limits.upper = toMils(prices->upper);
    limits.lower = toMils(prices->lower);
    return limits;
}

Mils parsePrice(QByteArrayView text)
{
    const QByteArrayView t = text.trimmed();
    const qsizetype dot = t.indexOf('.');
    const QByteArrayView whole = dot < 0 ? t : t.first(dot);
    const QByteArrayView fraction = dot < 0 ? QByteArrayView() : t.sliced(dot + 1);
    // Empty text and a lone dot have no digits; "5." and ".5" both pass.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > 6)
        return -1;
    Mils mils = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return -1;
        mils = mils * 10 + (c - '0');
    }
    mils *= 1000;
    Mils scale = 100;
    for (qsizetype i = 0; i < fraction.size(); ++i) {
        const char c = fraction[i];
        if (c < '0' || c > '9')
            return -1;
        // Past the third decimal only zeros pass: "1.2500" reads as 1250, "1.2505" gives -1.
        if (scale == 0) {
            if (c != '0')
                return -1;
            continue;
        }
        mils += (c - '0') * scale;
        scale /= 10;
    }
    // Zero gets the same -1 as malformed text.
    return mils > 0 ? mils : -1;
}

} // namespace morlix::server
