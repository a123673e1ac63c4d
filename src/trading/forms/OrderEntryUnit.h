#pragma once

#include "common/WorkerThreads.h"
#include "marketdata/StockSearchUnit.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

namespace morlix {

class GlobalShare;
class OrderSender;
class StringGrid;
class StringGridTableModel;
class TQuoteArea;
class TStockSearchGroup;
struct OrderTicket;
struct Platform;
struct QuotePollResult;

// What the order pages share with the trading panel that holds them.
struct OrderEntryContext
{
    const Platform& platform;
    // StockDirectory, UserProfile (PermittedKinds), Options.confirmOrders, QuoteServer.
    GlobalShare& share;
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

// The buy and sell pages: their controls, the checks, the confirmation, sending through the order
// sender with the optimistic update of funds or sellable shares (undone when the server refuses),
// the code lookups with the one-shot quote, the sellable list and the quick fill from quote prices.
class TOrderEntry final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOrderEntry)

public:
    static constexpr int LookupListId = 2;

    TOrderEntry(OrderEntryContext context, QObject* parent = nullptr);
    ~TOrderEntry() override;

    // The panel puts these two into its notebook as "Buy" and "Sale" and owns them from then on.
    QWidget* BuyPage() const;
    QWidget* SalePage() const;

    void ShowBuyPage(const QString& code = {});
    void ShowSalePage();
    // The sell lookup's directory: one entry per stock of GridSaleStocks.
    void RebuildSaleLookup();
    // lbBuyMoney := text, then the buyable quantity follows.
    void SetBuyMoney(const QString& text);
    // After a stocks.dll reply: the sellable quantity of the stock chosen for sale.
    void SaleStocksChanged();
    // A quote poll ended (the quote area's lists, relayed by the panel; the lookup's own poll).
    void QuotesDone(int listId);
    // Offers a trade for review (an expert alert click): page, code, name, price and quantity. Never
    // sends.
    void PrefillOrder(bool sell, const QString& code, const QString& priceText, const QString& quantityText);
    void SetAdvertPicture(const QPixmap& picture);

    void SubmitBuy();
    void SubmitSale();
    void EditBuyPriceChange();
    void OnBuyCodeChosen();
    void OnSaleCodeChosen();
    void GridSaleStocksSelectCell(int column, int row);
    void FillOrderFromQuote(const StringGrid& quoteGrid, const QString& priceText, bool sell);
    void btnRefreshBuyPriceClick();
    void sbRefreshSalePriceClick();

    bool AwaitingLookupQuote() const { return m_awaitingLookupQuote; }

    // Buy page.
    QLabel* lbBuyMoney = nullptr;
    QLineEdit* EditBuyCode = nullptr;
    QListWidget* lbBuyStock = nullptr;
    QLabel* lbBuyName = nullptr;
    QLabel* lbBuyZTJ = nullptr;
    QLabel* lbBuyDTJ = nullptr;
    QDoubleSpinBox* EditBuyPrice = nullptr;
    QToolButton* btnRefreshBuyPrice = nullptr;
    QLabel* lbBuyNumber = nullptr;
    QLineEdit* EditBuyNumber = nullptr;
    QPushButton* btnBuy = nullptr;
    QLabel* ImageBuy = nullptr;
    // Sell page.
    QLineEdit* EditSaleCode = nullptr;
    QListWidget* lbSaleStock = nullptr;
    QLabel* lbSaleName = nullptr;
    QLabel* lbSaleZTJ = nullptr;
    QLabel* lbSaleDTJ = nullptr;
    QDoubleSpinBox* EditSalePrice = nullptr;
    QToolButton* sbRefreshSalePrice = nullptr;
    QLabel* lbSaleNumber = nullptr;
    QLineEdit* EditSaleNumber = nullptr;
    QPushButton* btnSale = nullptr;
    QTableView* viewSaleStocks = nullptr;
    QLabel* ImageSale = nullptr;

    TStockSearch SaleDirectory{20};

Q_SIGNALS:
    // A click on ImageBuy or ImageSale.
    void advertClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBuyPage();
    void buildSalePage();
    void wireQuickFill();
    bool confirmOrder(bool sell, const QString& code, const QString& name, double price, int quantity);
    void switchConfirmationOff();
    void orderDone(const OrderTicket& ticket, bool accepted);
    void chooseBuyStock(const QString& code, const QString& name);
    void lookupQuoteFetched(const QuotePollResult& result);
    void quotePriceReleased(QTableView& view, const QPoint& position);
    void selectSaleRow(int row);
    void setBuyCode(const QString& code);
    void setSaleCode(const QString& code);
    void setBusy(bool busy);
    bool pagesGone() const { return !m_buyPage || !m_salePage; }

    OrderEntryContext m_context;
    // The notebook that takes the pages may go first; nothing here touches them after that.
    QPointer<QWidget> m_buyPage;
    QPointer<QWidget> m_salePage;
    StringGridTableModel* m_saleStocksModel = nullptr;
    TStockSearchGroup* m_buyLookup = nullptr;
    TStockSearchGroup* m_saleLookup = nullptr;
    bool m_awaitingLookupQuote = false;
    QString m_awaitedCode;
    // A prefilled price stays when the lookup's quote arrives; only the limits are taken from it.
    bool m_keepPrefilledPrice = false;
    bool m_busy = false;
    // Declared last: its destructor cancels and joins the lookup's poll before anything above goes.
    WorkerThreads m_lookupPolls;
};

} // namespace morlix
