#include "trading/OrderMessage.h"

#include "common/Formats.h"
#include "protocol/CodeRules.h"

#include <QStringList>

namespace morlix {

QString ShortestDecimal(double value)
{
    return formatShortest(value);
}

QString BuildOrderMessage(QChar kind, const QString& code, const QString& name, const QString& priceText,
                          const QString& quantityText)
{
    const bool warrant = StockKindLetter(QStringView(code)) == "Z";
    return QStringList{QString(kind),
                       code,
                       name,
                       QString::fromLatin1(MarketOfCode(QStringView(code))),
                       warrant ? QStringLiteral("Z") : QStringLiteral("A"),
                       priceText,
                       quantityText}
        .join(u',');
}

} // namespace morlix
