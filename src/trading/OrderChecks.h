#pragma once

#include "protocol/LimitPrices.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace morlix {

// Where the focus goes after a failed check.
enum class CheckFocus { Unchanged, CodeBox, QuantityBox, PriceBox };

struct CheckFailure
{
    QString message;
    CheckFocus focus = CheckFocus::Unchanged;

    friend bool operator==(const CheckFailure&, const CheckFailure&) = default;
};

// What the buy checks read from the buy ticket.
struct BuyCheckInput
{
    QString code;
    QString name;
    // As typed; read with ReadQuantity.
    QString quantityText;
    qint64 buyable = 0;
    // The ticket's stock's own quote has arrived, so its limits are known.
    bool quoteArrived = true;
    // None for a stock without limits.
    std::optional<LimitPrices> limits;
    double price = 0.0;
    QString permittedKinds; // the profile's PermittedKinds
    // Volumes of the best bid (买①) and best ask (卖①) in the stock's book.
    QString bid1VolumeText;
    QString ask1VolumeText;
    QDateTime now;
};

// What the sell checks read from the sell ticket.
struct SaleCheckInput
{
    QString code;
    // The code is in the sellable list.
    bool held = true;
    bool quoteArrived = true;
    QString quantityText;
    qint64 sellable = 0;
    std::optional<LimitPrices> limits;
    double price = 0.0;
    // The name in the holdings quote grid's row of the code; none when the code has no row there.
    std::optional<QString> heldQuoteName;
    // Volumes of the stock's best bid and best ask.
    QString bid1VolumeText;
    QString ask1VolumeText;
    QDateTime now;
};

// The message of an order whose stock's quote has not arrived: its limits are not known yet.
QString QuoteNotArrivedMessage();

// A quantity as plain decimal digits without leading zeros ("0100" → "100"); empty for any other
// text ("+100", "1e3", "10 0", "").
QString NormalizeQuantityText(const QString& text);
// The number of NormalizeQuantityText, 0 when there is none.
qint64 ReadQuantity(const QString& text);

// The buy checks in their order; the first that fails, or none when the order may go.
std::optional<CheckFailure> CheckBuyOrder(const BuyCheckInput& input);
// The sell checks in their order.
std::optional<CheckFailure> CheckSaleOrder(const SaleCheckInput& input);

} // namespace morlix
