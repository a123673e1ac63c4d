#pragma once

#include "common/WorkerThreads.h"
#include "trading/OrderChecks.h"
#include "trading/OrderTicketModel.h"
#include "trading/forms/OrderShare.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;

namespace morlix {

class StringGrid;
class StringGridTableModel;
class TQuoteArea;
class TStockSearch;
class TStockSearchGroup;
struct OrderTicket;
struct Platform;
struct QuotePollResult;

// What an order page needs from the trading panel around it.
struct OrderPageContext
{
    const Platform& platform;
    OrderShare share;
    // [User] EntrustConfirm is written here when confirmation is switched off.
    QString userSettingsPath;
    TQuoteArea& quotes;
    // Sends an order that passed the checks and the confirmation, with what it takes from the shown
    // figures; false when nothing was sent.
    std::function<bool(OrderTicket& order, double fundsTaken, qint64 sharesTaken)> send;
};

// One order page, buy or sell: the code box with its lookup, the stock's name and limits, the price,
// what may be bought or sold, the quantity, the 下单 button and an advertisement; the sell page adds
// the sellable list. The page keeps its order in an OrderTicketModel and its widgets only show it:
// a reply for another stock or an earlier lookup of the same one is dropped, and an order whose
// stock's quote has not arrived is refused with a message.
class TOrderPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOrderPage)

public:
    static constexpr int LookupListId = 2;

    // `directory` is searched by the code box: the stock directory for a buy, the sellable stocks for
    // a sell. `saleStocks` is the sellable list "股票代码,股票名称,可卖数量,买入价" (sell page only).
    // All must outlive the page. The advert is set by whoever rotates them.
    TOrderPage(bool sell, OrderPageContext context, TStockSearch& directory, StringGrid* saleStocks,
               QWidget* parent = nullptr);
    ~TOrderPage() override;

    bool isSell() const { return m_ticket.isSell(); }
    const OrderTicketModel& Ticket() const { return m_ticket; }

    // What the user does on the page, as the widgets pass it on.
    void TypeCode(const QString& text);
    void TypePrice(double price);
    void TypeQuantity(const QString& text);
    // 下单, or Enter in the quantity box.
    void Submit();
    void FocusCode();
    // The refresh button beside the price: the price from the stock's quote row.
    void RefreshPrice();

    // From the panel.
    // Buy: the available funds changed.
    void SetFunds(const QString& fundsText);
    // Sell: the sellable list changed; the chosen stock's sellable shares follow it.
    void SaleStocksChanged();
    // A quote poll ended: a stock still waiting for its quote takes it from the grids.
    void QuotesArrived();
    // A price clicked in the quotes: the row's stock at that price.
    void FillFromQuote(const QuoteRowFacts& stock, double price);
    // Sell: row `row` of the sellable list chosen.
    void ChooseSaleRow(int row);
    // Offers an order for review; asks first when the page holds one the user has begun. The order
    // is confirmed before it goes, whatever the confirmation setting says. Never sends.
    void Prefill(const QString& code, const QString& name, double price, const QString& quantityText);
    // Buy: an order is out; 下单 and Enter wait for its answer.
    void SetOrderInFlight(bool inFlight);
    void SetAdvertPicture(const QPixmap& picture);
    // Buy: the codes the temporary quote list polls: the looked-up stock, or none.
    QStringList TemporaryQuoteCodes() const;
    // Buy: the one-shot quote poll of a looked-up stock ended. Its serial is the ticket generation it
    // was asked for; a poll for anything but the current one is dropped whole.
    void LookupQuoteFetched(const QuotePollResult& result);

Q_SIGNALS:
    void advertClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildForm();
    void onCodeEdited(const QString& text);
    void onCodePicked();
    void lookUpQuote();
    void takeQuoteFromGrids();
    void selectSaleRow(int row);
    bool takeOffer(const QString& code, const QString& name);
    bool confirmOrder(double price, qint64 quantity);
    void switchConfirmationOff();
    BuyCheckInput buyCheckInput() const;
    SaleCheckInput saleCheckInput() const;
    int saleRowOf(const QString& code) const;
    std::optional<qint64> sellableOf(const QString& code) const;
    void showTicket();
    void setCodeText(const QString& code);
    void message(const QString& text);

    OrderPageContext m_context;
    StringGrid* m_saleStocks;
    OrderTicketModel m_ticket;
    // The next order came from an alert and is confirmed whatever the setting says.
    bool m_confirmOffer = false;
    bool m_orderInFlight = false;
    QString m_fundsText;

    QLabel* m_funds = nullptr;
    QLineEdit* m_code = nullptr;
    QListWidget* m_codeList = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_upperLimit = nullptr;
    QLabel* m_lowerLimit = nullptr;
    QDoubleSpinBox* m_price = nullptr;
    QToolButton* m_refreshPrice = nullptr;
    QLabel* m_amount = nullptr;
    QLineEdit* m_quantity = nullptr;
    QPushButton* m_submit = nullptr;
    QLabel* m_advert = nullptr;
    QTableView* m_saleView = nullptr;
    StringGridTableModel* m_saleModel = nullptr;
    TStockSearchGroup* m_lookup = nullptr;
    // Declared last: its destructor cancels and joins the lookup's poll before anything above goes.
    WorkerThreads m_lookupPolls;
};

} // namespace morlix
