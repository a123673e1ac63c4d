#pragma once

#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QTime>

namespace morlix {

// Display formats of amounts, prices and quantities, with "." as the decimal point and "," as the
// thousands separator whatever the system locale.
//
// Rounding: a value is first taken to 15 significant digits (the precision a double holds
// reliably), then rounded half away from zero at the last shown decimal. So 2.675 shows "2.68" and
// -0.125 with two decimals "-0.13", as the user reads them, although neither is exactly
// representable in binary. A result that rounds to zero has no minus sign. Not-a-number shows
// "NAN", infinities "INF" and "-INF".
QString formatAmount(double value);       // "%.2n": two decimals with thousands separators, "-1,234.50"
QString formatWhole(double value);        // "%.n": a whole number with thousands separators, "12,300"
QString formatQuantity(double value);     // "%.0n": as formatWhole, "12,300"
QString formatPrice(double value);        // "%.2f": "12.30", no separators
QString formatWarrantPrice(double value); // "%.3f": "1.234"
// Fixed decimals without separators, for the "%.Nf" formats not named above.
QString formatFixed(double value, int decimals);
// The shortest decimal text of a number: up to 15 significant digits, no trailing zeros ("12.3",
// "100", "0.001", "-5"). Magnitudes of 1e15 and above or below 1e-5 use an exponent ("1E15",
// "1.5E-7").
QString formatShortest(double value);

// Time texts; an invalid time or date-time gives an empty text.
QString timeText_hhnns(const QTime& time);   // "hhnns": "09057" at 09:05:07, "090537" at 09:05:37
QString timeText_hhnn(const QTime& time);    // "0905"
QString timeText_colons(const QTime& time);  // "hh:nn:ss"
QString dateTimeText(const QDateTime& when); // "yyyy.mm.dd hh:nn:ss"

// OLE Automation dates: days since 1899-12-30 with the time of day as the fraction; before that day
// the integer part counts back and the fraction still adds the time of day (-1.25 is 1899-12-29
// 06:00). The date and time fields of `when` are used as they stand, without time-zone conversion;
// fromOleDate gives local time, rounded to the millisecond, and an invalid QDateTime for values
// that are not finite or lie outside years 100 to 9999.
double toOleDate(const QDateTime& when);
QDateTime fromOleDate(double oleDate);

// Reading numbers from text with a default: an optional sign and decimal digits (for doubles also a
// fraction and an exponent: "1.5", ".5", "-2e3"), blanks around allowed. Anything else (empty text,
// separators, letters, hexadecimal, a value out of range, "nan", "inf") gives the default.
int readInt(QStringView text, int defaultValue = 0);
qint64 readInt64(QStringView text, qint64 defaultValue = 0);
// -1 is the conventional default where "not a number" must be told from zero.
double readDouble(QStringView text, double defaultValue = 0.0);
// The same for bytes read as Latin-1, without building a QString.
double readDouble(QLatin1StringView text, double defaultValue = 0.0);

} // namespace morlix
