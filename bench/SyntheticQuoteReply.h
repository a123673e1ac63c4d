#pragma once

#include "common/GbkCodec.h"

#include <QByteArray>

namespace morlix::bench {

// Names of the kinds the quote service sends: banks, a three-letter name, a flagged one, a fund.
inline const char16_t* const stockNames[] = {u"浦发银行", u"平安银行", u"招商银行", u"工商银行",
                                             u"特锐德",   u"ST华东",   u"50ETF"};
inline constexpr int stockNameCount = 7;

inline QByteArray priceText(int cents)
{
    return QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// A reply for `count` stocks from 600000 on, with all 31 fields as the quote service sends them;
// `codeText` gets the request's code list for them.
inline QByteArray syntheticQuoteReply(int count, QByteArray& codeText)
{
    QByteArray reply;
    for (int i = 0; i < count; ++i) {
        const QByteArray code = QByteArray::number(600000 + i);
        codeText += (i ? ",1" : "1") + code;
        const int prev = 1000 + i % 500;
        const int last = prev + (i % 21) - 10;
        reply += code + ',' + toGbk(QStringView(stockNames[i % stockNameCount])) + ",0.00," +
                 priceText(last) + ",0.00," + priceText(last - 1) + ',' + priceText(last + 1) + ',' +
                 QByteArray::number(1234567 + i) + ',' + QByteArray::number(98765432.5 + i, 'f', 1) + ',' +
                 priceText(prev + 3) + ',' + priceText(prev);
        for (int level = 5; level >= 1; --level)
            reply += ',' + priceText(last + level) + ',' + QByteArray::number(100 * level + i);
        for (int level = 1; level <= 5; ++level)
            reply += ',' + priceText(last - level) + ',' + QByteArray::number(200 * level + i);
        reply += ';';
    }
    return reply;
}

} // namespace morlix::bench
