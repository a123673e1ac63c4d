#include "trading/OrderFigures.h"

#include "common/Formats.h"
#include "marketdata/CodeRules.h"
#include "marketdata/LimitPrices.h"
#include "trading/OrderMessage.h"

#include <cmath>

namespace morlix {

namespace {

bool isWarrant(const QString& code)
{
    return ClassifyCode(QStringView(code)) == StockKind::Warrant;
}

} // namespace

QString BuyableQuantityText(const QString& fundsText, double price)
{
    const double funds = readDouble(fundsText);
    if (funds == 0.0 || price == 0.0)
        return QStringLiteral("0股");
    const double lots = std::trunc(funds / price / 100);
    return formatShortest(lots * 100);
}

double BuyFeeRate(const QString& code)
{
    return isWarrant(code) ? 0.0015 : 0.002;
}

QString FundsAfterBuyText(const QString& fundsText, const QString& code, int quantity, double price)
{
    const double funds = readDouble(fundsText);
    return ShortestDecimal(funds - quantity * price * (1 + BuyFeeRate(code)));
}

int PriceDecimals(const QString& code)
{
    return isWarrant(code) ? 3 : 2;
}

ConfirmationTexts OrderConfirmationTexts(bool sell, const QString& code, const QString& name, double price,
                                         int quantity)
{
    const QString stock =
        sell ? QStringLiteral("您将要卖出：%1 (%2)") : QStringLiteral("您将要买入：%1 (%2)");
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
