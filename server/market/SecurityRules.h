#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "protocol/CodeRules.h"
#include "protocol/PriceRules.h"

namespace morlix::server {

// The market prices in the protocol's mils and writes and reads them with its price texts.
using morlix::Mils;
using morlix::parsePrice;
using morlix::priceText;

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

// Two-decimal text of an amount, "-12.30"; no thousands separators.
QByteArray amountText(double value);
// Rounds an amount to the cent.
double roundCents(double value);

} // namespace morlix::server
