#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace morlix {

// Prices on the wire are decimal texts of two places, three for warrants. Inside a format's values
// they are whole thousandths of a yuan, which hold every such text exactly.

// "12.30" from 12'300 at two places (a thousandth left over rounds half away from zero), "1.234" at
// three; a negative price (a change) gets a leading "-".
QByteArray priceText(qint64 thousandths, int decimals);
// The thousandths of a decimal text with an optional "-" and at most three places; none for any
// other text.
std::optional<qint64> readPriceText(QByteArrayView text);

// Two-decimal text of an amount, "-12.30"; no thousands separators, and never "-0.00".
QByteArray amountText(double value);
// Rounds an amount to the cent, halves away from zero.
double roundCents(double value);

} // namespace morlix
