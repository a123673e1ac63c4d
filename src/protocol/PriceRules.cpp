#include "protocol/PriceRules.h"

#include "protocol/CodeRules.h"

namespace morlix {

int priceDecimals(int kind)
{
    return kind == StockKind::Warrant ? 3 : 2;
}

Mils priceTick(int kind)
{
    return kind == StockKind::Warrant ? 1 : 10;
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

} // namespace morlix
