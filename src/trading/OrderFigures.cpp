/*
 * Computes the figures and texts shown on the order pages: buyable shares, the amount a buy takes,
 * the confirmation lines and the price limits. BuyableShares and BuyAmountTaken use the same fee
 * rate by code, so the quantity offered and the funds deducted rest on one cost per share. The
 * functions keep no state.
 */
#include "trading/OrderFigures.h"

#include "common/Formats.h"
#include "protocol/CodeRules.h"
#include "protocol/FeeRates.h"
#include "protocol/LimitPrices.h"
#include "protocol/PriceRules.h"

#include <cmath>

namespace morlix {

qint64 BuyableShares(double funds, double price, const QString& code)
{
    // Written as negated comparisons so that a NaN also gives 0.
    if (!(funds > 0.0) || !(price > 0.0))
        return 0;
    const double perShare = price * (1.0 + buyFeeRateOfCode(code));
    // With 10000 in funds, a price of 10 and a rate of 0.001, a share costs 10.01. That pays for
    // 9.99 lots, so 9 lots or 900 shares remain.
    auto lots = static_cast<qint64>(std::floor(funds / perShare / sharesPerLot));
    // The service rounds the cost to the cent before it compares, and lets a tenth of a cent pass.
    const auto cost = [perShare](qint64 shares) {
        return std::round(static_cast<double>(shares) * perShare * 100.0) / 100.0;
    };
    // The division can come out one lot too high once the cost is rounded, so lots are taken off
    // until the rounded cost fits.
    while (lots > 0 && cost(lots * sharesPerLot) > funds + 0.001)
        --lots;
    return lots * sharesPerLot;
}

QString BuyableQuantityText(double funds, double price, const QString& code)
{
    if (funds == 0.0 || price == 0.0)
        return QStringLiteral("0股");
    return QString::number(BuyableShares(funds, price, code));
}

double BuyAmountTaken(const QString& code, qint64 quantity, double price)
{
    return static_cast<double>(quantity) * price * (1.0 + buyFeeRateOfCode(code));
}

int PriceDecimals(const QString& code)
{
    return priceDecimals(ClassifyCode(QStringView(code)));
}

ConfirmationTexts OrderConfirmationTexts(bool sell, const QString& code, const QString& name, double price,
                                         int quantity)
{
    const QString stock =
        sell ? QStringLiteral("您将要卖出：%1 (%2)") : QStringLiteral("您将要买入：%1 (%2)");
    // Both values go into one arg() call, so a percent sign in the code is not taken for a
    // placeholder when the name is put in.
    return {stock.arg(code, name),
            QStringLiteral("价格：%1；数量：%2股")
                .arg(formatFixed(price, PriceDecimals(code)), formatQuantity(quantity))};
}

LimitTexts StockLimitTexts(const QString& code, const QString& name, const QString& prevCloseText,
                           const LimitTexts& noLimits)
{
    const auto limits = stockLimitPrices(ClassifyCode(QStringView(code)), name, readDouble(prevCloseText));
    if (!limits)
        return noLimits;
    return {formatPrice(limits->upper), formatPrice(limits->lower)};
}

LimitTexts UnlimitedTexts()
{
    return {QStringLiteral("不限"), QStringLiteral("0")};
}

} // namespace morlix
