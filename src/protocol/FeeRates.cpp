/*
 * Picks fee rates by kind; the forms for a code classify it first, so an unclassified code gets
 * the non-warrant rates.
 */
#include "protocol/FeeRates.h"

#include "protocol/CodeRules.h"

namespace morlix {

double buyFeeRate(int kind)
{
    return kind == StockKind::Warrant ? 0.0015 : 0.002;
}

double sellFeeRate(int kind)
{
    return kind == StockKind::Warrant ? 0.0 : 0.001;
}

double breakEvenRate(int kind)
{
    // 0.002 + 0.001 = 0.003, or 0.0015 for a warrant.
    return buyFeeRate(kind) + sellFeeRate(kind);
}

double buyFeeRateOfCode(QStringView code)
{
    return buyFeeRate(ClassifyCode(code));
}

double breakEvenRateOfCode(QStringView code)
{
    return breakEvenRate(ClassifyCode(code));
}

} // namespace morlix
