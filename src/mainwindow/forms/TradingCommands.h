#pragma once

#include <QString>

namespace morlix {

// What the main window asks of the trading panel: each command switches the panel's page and sends
// the requests of that command; PrefillOrder offers a trade for the user to review, never sends it.
class TradingCommands
{
public:
    virtual ~TradingCommands() = default;
    virtual void CommandUserInfo() = 0;
    virtual void CommandBuy() = 0;
    virtual void CommandSale() = 0;
    virtual void CommandUnlist() = 0;
    virtual void CommandTodayEntrust() = 0;
    virtual void CommandTodayDeal() = 0;
    virtual void PrefillOrder(bool sell, const QString& code, const QString& priceText,
                              const QString& quantityText) = 0;
};

} // namespace morlix
