/*
 * Turns whole thousandths into decimal text and back, and rounds amounts held as doubles to the
 * cent. The two price functions use integers only, so no binary fraction touches a price, while
 * amountText formats what roundCents returns.
 */
#include "protocol/PriceText.h"

#include <cmath>

namespace morlix {

namespace {

// Fifteen digits times 1000 stay below 10^18, so the sums in readPriceText cannot overflow a
// qint64.
constexpr int wholeDigitsAtMost = 15;

} // namespace

QByteArray priceText(qint64 thousandths, int decimals)
{
    const bool negative = thousandths < 0;
    qint64 value = negative ? -thousandths : thousandths;
    // The sign is already off, so adding 5 rounds halves away from zero: 12'345 becomes 1235 and
    // prints as "12.35".
    if (decimals == 2)
        value = (value + 5) / 10;
    QByteArray text;
    if (negative)
        text.append('-');
    const qint64 scale = decimals == 2 ? 100 : 1000;
    text.append(QByteArray::number(value / scale));
    text.append('.');
    const QByteArray fraction = QByteArray::number(value % scale);
    // Leading zeros of the fraction are restored: 12'050 at three places leaves 50, written as
    // "050".
    text.append(QByteArray(decimals - fraction.size(), '0'));
    text.append(fraction);
    return text;
}

std::optional<qint64> readPriceText(QByteArrayView text)
{
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    const qsizetype dot = text.indexOf('.');
    const QByteArrayView whole = dot < 0 ? text : text.first(dot);
    const QByteArrayView fraction = dot < 0 ? QByteArrayView() : text.sliced(dot + 1);
    // "5" is accepted, but ".5" and "5." are not.
    if (whole.isEmpty() || whole.size() > wholeDigitsAtMost || fraction.size() > 3 ||
        (dot >= 0 && fraction.isEmpty()))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    qint64 scale = 100;
    value *= 1000;
    for (const char c : fraction) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value += (c - '0') * scale;
        scale /= 10;
    }
    return negative ? -value : value;
}

QByteArray amountText(double value)
{
    const double rounded = roundCents(value);
    // A small negative such as -0.001 rounds to -0.0, which equals 0.0 and is replaced by the
    // unsigned zero.
    return QByteArray::number(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

double roundCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace morlix
