/*
 * Forwards the trading commands of the main window unchanged to a TFormMainFunc, so that a caller
 * needs only the TradingCommands interface and not the panel's own class. It adds no checks and
 * keeps no state besides the panel reference.
 */
#pragma once

#include "mainwindow/forms/TradingCommands.h"
#include "trading/forms/MainFuncUnit.h"

namespace morlix {

// The main window's trading commands, carried out by the trading panel.
class PanelCommands final : public TradingCommands
{
public:
    explicit PanelCommands(TFormMainFunc& panel) : m_panel(panel) {}

    void CommandUserInfo() override { m_panel.CommandUserInfo(); }
    void CommandBuy() override { m_panel.CommandBuy(); }
    void CommandSale() override { m_panel.CommandSale(); }
    void CommandUnlist() override { m_panel.CommandUnlist(); }
    void CommandTodayEntrust() override { m_panel.CommandTodayEntrust(); }
    void CommandTodayDeal() override { m_panel.CommandTodayDeal(); }
    void PrefillOrder(bool sell, const QString& code, const QString& priceText,
                      const QString& quantityText) override
    {
        m_panel.PrefillOrder(sell, code, priceText, quantityText);
    }

private:
    // Held by reference and not owned: the panel must outlive every command sent through this
    // object.
    TFormMainFunc& m_panel;
};

} // namespace morlix
