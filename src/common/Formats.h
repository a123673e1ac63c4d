#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

namespace morlix {

// Display formats of amounts, prices and quantities.
QString formatAmount(double value);      // "%.2n": two decimals with thousands separators, "1,234.50"
QString formatAmount1(double value);     // "%.n": as "%.2n" (Delphi's default of two decimals)
QString formatQuantity(double value);    // "%.0n": no decimals, thousands separators, "12,300"
QString formatPrice(double value);       // "%.2f": "12.30"
QString formatWarrantPrice(double value); // "%.3f": "1.234"
// The shortest decimal text of a number: up to 15 significant digits, no trailing zeros, no exponent
// for ordinary magnitudes ("12.3", "100", "0.001").
QString formatShortest(double value);

// Time texts.
QString timeText_hhnns(const QTime& time);   // "hhnns": "09057" at 09:05:07, "090537" at 09:05:37
QString timeText_hhnn(const QTime& time);    // "0905"
QString timeText_colons(const QTime& time);  // "hh:nn:ss"
QString dateTimeText(const QDateTime& when); // "yyyy.mm.dd hh:nn:ss"

// OLE Automation dates: days since 1899-12-30 with the time of day as the fraction.
double toOleDate(const QDateTime& when);
QDateTime fromOleDate(double oleDate);

// Reading numbers from text with a default. Blanks around the number are allowed.
int readInt(QStringView text, int defaultValue = 0);
qint64 readInt64(QStringView text, qint64 defaultValue = 0);
// -1 is the conventional default where "not a number" must be told from zero.
double readDouble(QStringView text, double defaultValue = 0.0);

} // namespace morlix
