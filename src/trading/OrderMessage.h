#pragma once

#include <QChar>
#include <QString>

namespace morlix {

// Order kind letters of the order message.
inline constexpr QChar OrderKindBuy = u'r';
inline constexpr QChar OrderKindSell = u'c';
inline constexpr QChar OrderKindCancel = u'd';

// The shortest decimal text of a price: up to 15 significant digits, "." as separator, no trailing
// zeros ("10", "0.123", "12.5").
QString ShortestDecimal(double value);

// The order message of wt.dll: kind, code, name, market ("SH"/"SZ"), class ("Z" for a warrant, else
// "A"), price text, quantity text, joined by "," with nothing added. A cancel appends "," and the
// contract number.
QString BuildOrderMessage(QChar kind, const QString& code, const QString& name, const QString& priceText,
                          const QString& quantityText);

} // namespace morlix
