#include "SecurityRules.h"

#include <cmath>

namespace morlix::server {

char kindLetterOfCode(QByteArrayView code)
{
    if (code.size() != 6)
        return 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return 0;
    }
    if (code.startsWith("6"))
        return 'A';
    if (code.startsWith("9"))
        return 'B';
    if (code.startsWith("00"))
        return 'A';
    if (code.startsWith("20"))
        return 'B';
    if (code.startsWith("03"))
        return 'Z';
    if (code.startsWith("39"))
        return 'I';
    if (code.startsWith("18"))
        return 'F';
    if (code.startsWith("300"))
        return 'C';
    if (code.startsWith("580"))
        return 'Z';
    if (code.startsWith("500"))
        return 'F';
    if (code.startsWith("510"))
        return 'E';
    if (code.startsWith("1599"))
        return 'E';
    return 0;
}

bool isShanghaiCode(QByteArrayView code)
{
    if (code.size() != 6 || code[0] < '0' || code[0] > '9' || code[1] < '0' || code[1] > '9')
        return false;
    return (code[0] - '0') * 10 + (code[1] - '0') >= 40;
}

QByteArray marketNameOfCode(QByteArrayView code)
{
    return isShanghaiCode(code) ? QByteArrayLiteral("SH") : QByteArrayLiteral("SZ");
}

QByteArray quoteCodeOf(QByteArrayView code)
{
    QByteArray result(1, isShanghaiCode(code) ? '1' : '0');
    result.append(code);
    return result;
}

double buyFeeRate(char kind)
{
    return isWarrantKind(kind) ? 0.0015 : 0.002;
}

double sellFeeRate(char kind)
{
    return isWarrantKind(kind) ? 0.0 : 0.001;
}

PriceLimits limitPricesOf(char kind, QByteArrayView gbkName, Mils prevClose)
{
    PriceLimits limits;
    if (isWarrantKind(kind) || kind == 'I' || prevClose <= 0 || gbkName.startsWith("N"))
        return limits;
    const double rate = gbkName.contains(QByteArrayView("ST")) ? 0.05 : 0.1;
    const double p = static_cast<double>(prevClose) / 1000.0;
    const auto toMils = [](double cents) { return static_cast<Mils>(std::trunc(cents)) * 10; };
    limits.limited = true;
    limits.upper = toMils(((1 + rate) * p + 0.005) * 100);
    limits.lower = toMils(((1 - rate) * p + 0.005) * 100);
    return limits;
}

QByteArray priceText(Mils price, int decimals)
{
    const bool negative = price < 0;
    Mils value = negative ? -price : price;
    if (decimals == 2)
        value = (value + 5) / 10;
    QByteArray text;
    if (negative)
        text.append('-');
    const Mils scale = decimals == 2 ? 100 : 1000;
    text.append(QByteArray::number(value / scale));
    text.append('.');
    const QByteArray fraction = QByteArray::number(value % scale);
    text.append(QByteArray(decimals - fraction.size(), '0'));
    text.append(fraction);
    return text;
}

Mils parsePrice(QByteArrayView text)
{
    const QByteArrayView t = text.trimmed();
    const qsizetype dot = t.indexOf('.');
    const QByteArrayView whole = dot < 0 ? t : t.first(dot);
    const QByteArrayView fraction = dot < 0 ? QByteArrayView() : t.sliced(dot + 1);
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
        if (scale == 0) {
            if (c != '0')
                return -1;
            continue;
        }
        mils += (c - '0') * scale;
        scale /= 10;
    }
    return mils > 0 ? mils : -1;
}

QByteArray amountText(double value)
{
    const double rounded = roundCents(value);
    return QByteArray::number(rounded == 0.0 ? 0.0 : rounded, 'f', 2);
}

double roundCents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace morlix::server
