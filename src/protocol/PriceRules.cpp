/*
 * Warrants are the one special case: any other kind value gets cents.
 */
#include "protocol/PriceRules.h"

#include "protocol/CodeRules.h"

namespace morlix {

int priceDecimals(int kind)
{
    return kind == StockKind::Warrant ? 3 : 2;
}

qint64 priceTick(int kind)
{
    return kind == StockKind::Warrant ? 1 : 10;
}

} // namespace morlix
