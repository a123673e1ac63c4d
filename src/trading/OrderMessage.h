#pragma once

#include "protocol/OrderMessage.h"

#include <QString>

namespace morlix {

inline constexpr OrderKind OrderKindBuy = OrderKind::Buy;
inline constexpr OrderKind OrderKindSell = OrderKind::Sell;
inline constexpr OrderKind OrderKindCancel = OrderKind::Cancel;

// The shortest decimal text of a price: up to 15 significant digits, "." as separator, no trailing
// zeros ("10", "0.123", "12.5").
QString ShortestDecimal(double value);

// The seven fields of the order message of wt.dll (protocol/OrderMessage.h) with the market and
// class of the code, from the texts the order page holds.
QString BuildOrderMessage(OrderKind kind, const QString& code, const QString& name, const QString& priceText,
                          const QString& quantityText);
// The cancel request of a listed order: the message of kind "d" with the contract number after it.
QString BuildCancelMessage(const QString& code, const QString& name, const QString& priceText,
                           const QString& quantityText, const QString& contract);

} // namespace morlix
