#pragma once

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

// What the buy checks read from the buy page, as the page shows it.
struct BuyCheckInput
{
    QString code;           // EditBuyCode
    QString name;           // lbBuyName
    QString quantityText;   // EditBuyNumber
    QString buyableText;    // lbBuyNumber
    QString upperLimitText; // lbBuyZTJ
    QString lowerLimitText; // lbBuyDTJ
    double price = 0.0;     // EditBuyPrice
    QString permittedKinds; // the profile's PermittedKinds
    // Volume cells of the shown book's best bid (买①) and best ask (卖①).
    QString bid1VolumeText;
    QString ask1VolumeText;
    QDateTime now;
};

// What the sell checks read from the sell page.
struct SaleCheckInput
{
    QString code;         // EditSaleCode
    QString quantityText; // EditSaleNumber
    QString sellableText; // lbSaleNumber
    QString upperLimitText;
    QString lowerLimitText;
    double price = 0.0;
    // The name in the holdings quote grid's row of the code; none when the code has no row there.
    std::optional<QString> heldQuoteName;
    // Volume cells of the holdings book's best bid and best ask.
    QString bid1VolumeText;
    QString ask1VolumeText;
    QDateTime now;
};

// The buy checks in their order; the first that fails, or none when the order may go.
std::optional<CheckFailure> CheckBuyOrder(const BuyCheckInput& input);
// The sell checks in their order.
std::optional<CheckFailure> CheckSaleOrder(const SaleCheckInput& input);

} // namespace morlix
