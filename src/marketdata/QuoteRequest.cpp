/*
 * Builds a quote request in steps: the held stocks' rows become a code list, the list becomes the
 * comma-separated code text, and that text joins the server's URL and the field list in one
 * address.
 */
#include "marketdata/QuoteRequest.h"

#include "protocol/CodeRules.h"
#include "protocol/QuoteRecord.h"

namespace morlix {

QByteArray JoinQuoteCodes(const QStringList& codes)
{
    QByteArray text;
    for (qsizetype i = 1; i < codes.size(); ++i) {
        if (codes[i].isEmpty())
            continue;
        text.append(QuoteCode(codes[i]));
        // Compares with the list's last index, so a list ending in an empty item leaves a trailing
        // comma.
        if (i != codes.size() - 1)
            text.append(',');
    }
    return text;
}

QStringList heldStockCodes(const QStringList& holdingRows)
{
    QStringList codes{QStringLiteral("股票代码")};
    for (const QString& row : holdingRows) {
        QString code = row.section(u',', 0, 0);
        code.remove(u' ');
        codes.append(code);
    }
    return codes;
}

QByteArray quoteRequestAddress(QByteArrayView serverUrl, QByteArrayView codeText)
{
    QByteArray address = serverUrl.toByteArray();
    if (!address.endsWith('/'))
        address.append('/');
    address.append("BinStock.dll?stock=");
    address.append(codeText);
    address.append("&field=");
    address.append(quoteFieldList());
    return address;
}

} // namespace morlix
