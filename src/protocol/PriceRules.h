#pragma once

#include <QtGlobal>

namespace morlix {

// The price and quantity rules of the securities, the same on both ends: the client checks and shows
// orders with them, and the contest server refuses any order that breaks them. Prices are whole
// thousandths of a yuan, as in protocol/PriceText.h.

// Buys are whole lots of this many shares.
inline constexpr qint64 sharesPerLot = 100;

// The decimals of a price of kind `kind` (ClassifyCode): warrants trade in tenths of a cent, every
// other kind in cents.
int priceDecimals(int kind);
// The smallest step of such a price, in thousandths of a yuan.
qint64 priceTick(int kind);

} // namespace morlix
