#pragma once

#include "marketdata/StockSearchUnit.h"
#include "trading/PendingOrders.h"
#include "trading/forms/OrderShare.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QPixmap;

namespace morlix {

class OrderSender;
class StringGrid;
class TOrderPage;
class TQuoteArea;
struct OrderTicket;
enum class OrderOutcome : int;
struct Platform;
struct QuoteRowFacts;

// What the order pages share with the trading panel that holds them.
struct OrderEntryContext
{
    const Platform& platform;
    OrderShare share;
    // [User] EntrustConfirm is written here when confirmation is switched off.
    QString userSettingsPath;
    // Cell (1,2) holds the available funds.
    StringGrid& GridMoney;
    // The holdings grid: ShowSalePage rebuilds GridSaleStocks from it.
    StringGrid& GridStock;
    // The sellable list "股票代码,股票名称,可卖数量,买入价", filled by the panel's stocks.dll handler.
    StringGrid& GridSaleStocks;
    TQuoteArea& quotes;
    OrderSender& sender;
    // Shows a page of the panel's notebook by name ("Buy", "Sale", ...).
    std::function<void(const QString& pageName)> showPage;
    // The name of the notebook page shown now.
    std::function<QString()> currentPage;
};

// The buy and sell pages together: sending through the order sender with the optimistic change of
// the funds or the sellable shares, given back exactly when the server refuses that order; the quick
// fill from quote prices; the offers of expert alerts; the refreshes of funds and sellable shares.
class TOrderEntry final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOrderEntry)

public:
    TOrderEntry(OrderEntryContext context, QObject* parent = nullptr);
    ~TOrderEntry() override;

    // The panel puts these two into its notebook as "Buy" and "Sale" and owns them from then on.
    TOrderPage* BuyPage() const;
    TOrderPage* SalePage() const;

    void ShowBuyPage(const QString& code = {});
    void ShowSalePage();
    // The sell lookup's directory: one entry per stock of GridSaleStocks.
    void RebuildSaleLookup();
    // The point a refresh of funds or sellable shares asked now counts from.
    quint64 OrdersSent() const { return m_pending.mark(); }
    // A money.dll reply asked at `asked` was written to GridMoney: the buys sent since still take
    // their share, and the buy page shows the result.
    void FundsRefreshed(quint64 asked);
    // A stocks.dll reply asked at `asked` was written to GridSaleStocks: likewise for the sells.
    void SaleStocksRefreshed(quint64 asked);
    // A quote poll ended (the quote area's lists, relayed by the panel).
    void QuotesDone(int listId);
    // Offers a trade for review (an expert alert click): page, code, name, price and quantity. Never
    // sends.
    void PrefillOrder(bool sell, const QString& code, const QString& priceText, const QString& quantityText);
    void SetAdvertPicture(const QPixmap& picture);
    // A price released over the quotes: fills the order page shown, or opens the one the price is for.
    void FillOrderFromQuote(const QuoteRowFacts& stock, const QString& priceText, bool bid);

    // The codes the temporary quote list polls: the buy page's looked-up stock.
    QStringList TemporaryQuoteCodes() const;

    TStockSearch SaleDirectory{20};

Q_SIGNALS:
    // A click on either page's advertisement.
    void advertClicked();
    // An order went out and got no answer: the shown funds and sellable shares keep what it took
    // until the service's own figures say whether it stands.
    void figuresInDoubt();

private:
    bool send(OrderTicket& order, double fundsTaken, qint64 sharesTaken);
    void orderDone(const OrderTicket& order, OrderOutcome outcome);
    void showFunds(double funds);
    void addSellable(const QString& code, qint64 shares);
    void setBusy(bool busy);
    bool pagesGone() const { return !m_buyPage || !m_salePage; }

    OrderEntryContext m_context;
    PendingOrders m_pending;
    int m_buysOut = 0;
    bool m_busy = false;
    // The notebook that takes the pages may go first; nothing here touches them after that.
    QPointer<TOrderPage> m_buyPage;
    QPointer<TOrderPage> m_salePage;
};

} // namespace morlix
