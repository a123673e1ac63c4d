#pragma once

#include <QString>

namespace morlix {

// The figures and texts the order pages show besides the checks.

// The buyable quantity as the page shows it: whole lots of 100 that the funds text buys at `price`,
// with no fee reserved, or "0股" when the funds or the price are zero (or not numbers).
QString BuyableQuantityText(const QString& fundsText, double price);

// The share of the order's amount taken on top of it when a buy is sent: 0.0015 for a warrant,
// 0.002 for any other stock.
double BuyFeeRate(const QString& code);

// The available funds text after sending a buy: funds - quantity × price × (1 + fee rate), as the
// shortest decimal text.
QString FundsAfterBuyText(const QString& fundsText, const QString& code, int quantity, double price);

// The prices of a warrant carry three decimals, of any other stock two.
int PriceDecimals(const QString& code);

// The two lines of the confirmation dialog.
struct ConfirmationTexts
{
    QString stockLine; // "您将要买入：600000 (浦发银行)"
    QString priceLine; // "价格：10.00；数量：1,000股"
};
ConfirmationTexts OrderConfirmationTexts(bool sell, const QString& code, const QString& name, double price,
                                         int quantity);

// The limit labels of a stock: both limits with "%.2f" when it has limits (a known positive
// previous close, a name that does not begin with "N", not a warrant), otherwise the two texts of
// `noLimits`.
struct LimitTexts
{
    QString upper;
    QString lower;

    friend bool operator==(const LimitTexts&, const LimitTexts&) = default;
};
LimitTexts StockLimitTexts(const QString& code, const QString& name, const QString& prevCloseText,
                           const LimitTexts& noLimits);
// What the lookups and the sellable list show for a stock without limits.
LimitTexts UnlimitedTexts();

} // namespace morlix
