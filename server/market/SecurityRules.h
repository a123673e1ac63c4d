#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "protocol/CodeRules.h"
#include "protocol/PriceRules.h"
#include "protocol/PriceText.h"

namespace morlix::server {

// Prices travel inside the market as whole thousandths of a yuan ("mils"), so that two-decimal and
// three-decimal securities share one integer arithmetic and limit prices compare exactly.
using Mils = qint64;

// The kind letter of a code as the client derives it ('A', 'B', 'Z', 'I', 'F', 'C', 'E'), or 0 for a
// code the client does not classify.
inline char kindLetterOfCode(QByteArrayView code)
{
    return kindLetterOf(ClassifyCode(code));
}

inline int priceDecimalsOf(char kind)
{
    return priceDecimals(kindOfLetter(kind));
}
inline Mils tickOf(char kind)
{
    return priceTick(kindOfLetter(kind));
}

// Funds held back for a buy and charged on its deal: the client lowers its shown funds by this rate.
double buyFeeRate(char kind);
// Charged on a sell's proceeds; together with the buy rate it gives the client's break-even rate.
double sellFeeRate(char kind);

struct PriceLimits
{
    bool limited = false;
    Mils lower = 0;
    Mils upper = 0;
};

// The daily limits of the client's own rule; indices, which are not traded, have none either.
PriceLimits limitPricesOf(char kind, QByteArrayView gbkName, Mils prevClose);

// Reads a decimal price text; -1 when it is not a positive number of at most three decimals.
Mils parsePrice(QByteArrayView text);

} // namespace morlix::server
