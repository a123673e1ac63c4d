#pragma once

#include "common/Platform.h"
#include "common/StringGrid.h"
#include "protocol/FormFields.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPixmap;
class QSplitter;
class QStackedWidget;
class QTableView;

namespace morlix {

class GlobalShare;
class IniFile;
class OrderCancelButtons;
class OrderSender;
class QuoteSources;
class ServiceClient;
class SessionState;
class StringGridTableModel;
class THQThreadCtrl;
class TOrderEntry;
class TQuoteArea;
class TStockSearch;
class TrackConnection;
struct ProgramOptions;
struct ServiceReply;
struct TrackTiming;

// The parts of the shared state the trading panel uses.
struct TradingShare
{
    static TradingShare from(GlobalShare& share);

    // The account the requests are for; its profile is refreshed by 用户信息.
    SessionState& session;
    // The servers the quote polls go to.
    QuoteSources& quoteSources;
    // Order confirmation, switched off from the confirmation dialog.
    ProgramOptions& options;
    const TrackTiming& timing;
    // The directory the buy page's code box searches.
    TStockSearch& stockDirectory;
};

// The trading panel: funds on the left, the working pages (holdings, orders, deals, buy, sell) on
// the right, the quote area below. It asks the service for the account's figures and lists when a
// command opens a page, values the holdings at every quote poll, cancels orders, and owns the quote
// schedules and the tracking connection. Borderless, for the main window to embed.
class TFormMainFunc final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormMainFunc)

public:
    // The platform's services, the service client, the shared state and `config` must outlive the
    // panel; the user settings file is where switching off order confirmation is saved.
    TFormMainFunc(const Platform& platform, ServiceClient& service, TradingShare share,
                  const QString& userSettingsPath, const IniFile& config, QWidget* parent = nullptr);
    ~TFormMainFunc() override;

    // Main-window commands: each switches the page and sends that command's requests.
    void CommandUserInfo();
    void CommandBuy();
    void CommandSale();
    void CommandUnlist();
    void CommandTodayEntrust();
    void CommandTodayDeal();
    // Offers a trade for review on the buy or sell page; nothing is sent.
    void PrefillOrder(bool sell, const QString& code, const QString& priceText, const QString& quantityText);
    void SetAdvertPicture(const QPixmap& picture);
    TrackConnection& trackConnection();

    void RequestUserInfo(const QString& userId);
    void RequestMoney();
    void RequestStocks();
    // "0": all of today's orders into GridEntrust; "1": the cancellable ones into GridUnlist.
    void RequestEntrusts(const QString& type);
    void RequestDeals();

    // Values the holdings at GridHold's quotes and shows the total.
    void RecalcHoldings();
    // The codes the holdings quote poll asks for: the holdings grid's first column, header included.
    const QStringList& HoldingCodes() const { return m_holdingCodes; }
    // A quote poll ended: list 0 revalues the holdings, list 2 finishes a buy lookup.
    void QuotesDone(int listId);
    // The "撤单" button of an order grid's row.
    void CancelOrder(StringGrid& grid, int row);
    // The holdings row selection: shows that stock's quote and book.
    void GridStockSelectCell(int row);

    // nbFunc's pages by name: "Stock", "TodayEntrust", "TodayDeal", "Buy", "Sale", "TodayUnlist".
    void ShowPage(const QString& pageName);
    QString CurrentPage() const;

    StringGrid GridMoney;
    StringGrid GridStock;
    StringGrid GridSaleStocks;
    StringGrid GridEntrust;
    StringGrid GridUnlist;
    StringGrid GridDeal;

    QTableView* viewMoney = nullptr;
    QStackedWidget* nbFunc = nullptr;
    QTableView* viewStock = nullptr;
    QWidget* StatusBar = nullptr;
    QLabel* lbStockCount = nullptr;
    QLabel* lbMarketValue = nullptr;
    QLabel* lbHint = nullptr;
    QLabel* lbFieldExplan = nullptr;
    TQuoteArea* quotes = nullptr;
    QTableView* viewEntrust = nullptr;
    QTableView* viewRefused = nullptr;
    OrderCancelButtons* entrustButtons = nullptr;
    // The deal and cancellable order pages' views and buttons: null until their page first becomes
    // current or its list is asked for.
    QTableView* viewUnlist = nullptr;
    QTableView* viewDeal = nullptr;
    OrderCancelButtons* unlistButtons = nullptr;

    OrderSender& sender();
    TOrderEntry& orderEntry();
    // The schedule of GridTemp's codes; null without quote servers.
    THQThreadCtrl* TempPolling() const { return m_tempPolling.get(); }

Q_SIGNALS:
    // A click on either order page's advertisement.
    void advertClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ReplyBodyHandler = std::function<void(const ServiceReply&)>;
    void post(const QString& endpoint, const FormFields& fields, ReplyBodyHandler handler);
    QWidget* addPage(const QString& name, QWidget* page);
    QTableView* addGridView(StringGrid& grid, QWidget* parent, StringGridTableModel** model = nullptr);
    QWidget* buildStockPage();
    // The order and deal list pages get their views when they first become current, or when their
    // list is asked for.
    QWidget* addListPage(const QString& name, std::function<void(QWidget&)> fill);
    void ensureListPage(QWidget* page);
    void ensureListPage(const QString& name);
    void fillOrderPage(QWidget& page, StringGrid& grid, QTableView*& view, OrderCancelButtons*& buttons,
                       bool withRefused);
    void fillDealPage(QWidget& page);
    void startQuotePolling();
    void startTracking(const IniFile& config);
    void showStockCount();
    void onOrderListReply(StringGrid& grid, OrderCancelButtons& buttons, const ServiceReply& reply);

    const Platform m_platform;
    ServiceClient& m_service;
    TradingShare m_share;
    // The holdings grid's codes, header included, which the holdings quote poll asks for.
    QStringList m_holdingCodes;
    const QString m_userSettingsPath;
    std::unique_ptr<OrderSender> m_sender;
    TOrderEntry* m_orderEntry = nullptr;
    std::unique_ptr<THQThreadCtrl> m_tempPolling;
    TrackConnection* m_track = nullptr;
    QSplitter* m_body = nullptr;
    struct ListPage
    {
        QWidget* page;
        std::function<void(QWidget&)> fill;
    };
    std::vector<ListPage> m_listPagesWithoutViews;
};

} // namespace morlix
