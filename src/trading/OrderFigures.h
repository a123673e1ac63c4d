#pragma once

#include <QString>

namespace morlix {

// The figures and texts the order pages show besides the checks.

// The whole lots of 100 shares that `funds` pay for at `price`, the buy fee of `code` included, so
// that the contest server accepts a buy of that many.
qint64 BuyableShares(double funds, double price, const QString& code);

// The buyable quantity as the page shows it: BuyableShares, or "0股" when the funds or the price are
// zero.
QString BuyableQuantityText(double funds, double price, const QString& code);

// What a buy takes from the available funds when it is sent: quantity × price × (1 + buy fee rate).
double BuyAmountTaken(const QString& code, qint64 quantity, double price);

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
