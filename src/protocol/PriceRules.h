#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace morlix {

// The price and quantity rules of the securities, the same on both ends: the client checks and shows
// orders with them, and the contest server refuses any order that breaks them.

// Prices as whole thousandths of a yuan ("mils"), so that two-decimal and three-decimal securities
// share one integer arithmetic and limit prices compare exactly.
using Mils = qint64;

// Buys are whole lots of this many shares.
inline constexpr qint64 sharesPerLot = 100;

// The decimals of a price of kind `kind` (ClassifyCode): warrants trade in tenths of a cent, every
// other kind in cents.
int priceDecimals(int kind);
// The smallest step of such a price, in mils.
Mils priceTick(int kind);

// The wire text of a price: "12.30" with two decimals (rounded half up to the cent), "1.234" with
// three.
QByteArray priceText(Mils price, int decimals);
// Reads a decimal price text; -1 when it is not a positive number of at most three decimals and
// six whole digits.
Mils parsePrice(QByteArrayView text);

} // namespace morlix
