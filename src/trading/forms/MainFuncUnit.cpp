/*
 * Builds the trading panel and carries data between the service, the grids and the pages. The
 * money and holdings grids are first filled from the session's profile; later the Request methods
 * post to the service, and their reply handlers rewrite the grids that the table views show
 * through models. Quote polls report to QuotesDone, which updates the holdings figures and tells
 * the order pages. Orders and cancels share one OrderSender. The sender, the quote area and the
 * grids must be ready before the order pages that are given them, and the destructor respects the
 * same dependencies.
 */
#include "trading/forms/MainFuncUnit.h"

#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/MessageBoxes.h"
#include "common/forms/GridColumnWidth.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQThread.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "service/ServiceClient.h"
#include "service/TlsTrust.h"
#include "startup/GlobalShare.h"
#include "tracking/TrackConnection.h"
#include "trading/AccountRequests.h"
#include "trading/FundsGrid.h"
#include "trading/Holdings.h"
#include "trading/OrderLists.h"
#include "trading/OrderSender.h"
#include "trading/forms/FieldExplanUnit.h"
#include "trading/forms/MoneyGridDelegate.h"
#include "trading/forms/OrderCancelButtons.h"
#include "trading/forms/OrderEntryUnit.h"
#include "trading/forms/OrderPageUnit.h"
#include "trading/forms/RightAlignedColumnsDelegate.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace morlix {

namespace {

// The service sends order and deal times as "hh:mm:ss".
const QString widestTimeText = QStringLiteral("00:00:00");
// The deal grid's 委托时间 and 成交时间 columns.
constexpr int dealOrderTimeColumn = 8;
constexpr int dealTimeColumn = 10;

const QString caption = QStringLiteral("提示信息");

// Gives a view the look common to the panel's lists: whole rows are selected, one at a time, and
// cells cannot be edited. Columns stay draggable, so the widths set after this call are only
// starting values.
void sizeView(QTableView& view, int rowHeight, int defaultWidth)
{
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(rowHeight);
    view.horizontalHeader()->setDefaultSectionSize(defaultWidth);
    view.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The body of a reply that ran to its end with "0:"; the message to show otherwise.
struct ReplyBody
{
    bool ok = false;
    QString text;
};

// Folds two kinds of failure into one result: a request that did not complete gives the check's
// message, and a refusal by status gives the text of the reply. A caller can therefore show `text`
// whenever `ok` is false, and parse it when `ok` is true.
ReplyBody readReply(const ServiceReply& reply)
{
    const RequestCheck check = CheckRequestDone(reply);
    if (!check.ok)
        return {false, check.message};
    QString text = StreamToText(reply);
    const bool ok = SplitReplyStatus(text);
    return {ok, text};
}

} // namespace

TradingShare TradingShare::from(GlobalShare& share)
{
    return {share.session(), share.quoteSources(), share.options(), share.timing(), share.stockDirectory()};
}

TFormMainFunc::TFormMainFunc(const Platform& platform, ServiceClient& service, TradingShare share,
                             const QString& userSettingsPath, const IniFile& config, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_platform(platform), m_service(service), m_share(share),
      m_userSettingsPath(userSettingsPath)
{
    // The order state first: the one-second rule counts from the panel's creation.
    const SessionState* session = &m_share.session;
    // The lambda holds a pointer to the session, and the sender calls it at each send, so an order
    // sent after a profile refresh carries the new name and team. The name is converted here
    // because Account holds it as GBK bytes.
    m_sender = std::make_unique<OrderSender>(m_service, m_platform.clock, m_platform.messages, [session] {
        return OrderSender::Account{session->serviceUrl(), session->userId(),
                                    toGbk(session->profile().UserName), session->profile().TeamId,
                                    &session->tokenKeys()};
    });

    m_body = new QSplitter(Qt::Vertical, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
    auto* top = new QWidget(m_body);
    quotes = new TQuoteArea(m_platform.clock, m_body);
    connect(quotes, &TQuoteArea::WM_QUOTES_DONE, this, &TFormMainFunc::QuotesDone);

    SetupMoneyGrid(GridMoney);
    FillMoneyValues(GridMoney, m_share.session.profile().InitialCapital,
                    m_share.session.profile().MoneyValues);
    // addGridView hands the model back through its last argument, because the money delegate needs
    // it together with the grid. Views without such a delegate leave the argument out.
    StringGridTableModel* moneyModel = nullptr;
    viewMoney = addGridView(GridMoney, top, &moneyModel);
    viewMoney->setItemDelegate(new MoneyGridDelegate(GridMoney, *moneyModel, viewMoney));
    viewMoney->setColumnWidth(0, 70);
    viewMoney->setColumnWidth(1, 110);
    viewMoney->setFixedWidth(200);
    viewMoney->horizontalHeader()->setStretchLastSection(true);

    SetupHoldingsGrid(GridStock);
    // These are the codes the holdings poll asks for. Code that refills GridStock with other
    // holdings must replace them too, or the poll goes on asking for the old ones.
    m_holdingCodes = FillHoldingsGrid(GridStock, m_share.session.profile().Holdings);
    SetupSaleStocksGrid(GridSaleStocks);
    SetupOrderGrid(GridEntrust);
    SetupOrderGrid(GridUnlist);
    SetupDealGrid(GridDeal);

    nbFunc = new QStackedWidget(top);
    addPage(QStringLiteral("Stock"), buildStockPage());
    // Made at once: the tallest page, it sets where the panel first splits between its pages and the
    // quote area.
    ensureListPage(addListPage(QStringLiteral("TodayEntrust"), [this](QWidget& page) {
        fillOrderPage(page, GridEntrust, viewEntrust, entrustButtons, true);
    }));
    addListPage(QStringLiteral("TodayDeal"), [this](QWidget& page) { fillDealPage(page); });
    // m_sender and quotes are dereferenced here, so both must exist by now. The two callbacks let
    // the order pages switch pages and ask for the current one without access to nbFunc.
    m_orderEntry = new TOrderEntry(OrderEntryContext{m_platform,
                                                     {m_share.stockDirectory, m_share.session,
                                                      m_share.options, m_share.quoteSources.choice()},
                                                     m_userSettingsPath,
                                                     GridMoney,
                                                     GridStock,
                                                     GridSaleStocks,
                                                     *quotes,
                                                     *m_sender,
                                                     [this](const QString& pageName) { ShowPage(pageName); },
                                                     [this] { return CurrentPage(); }},
                                   this);
    connect(m_orderEntry, &TOrderEntry::advertClicked, this, &TFormMainFunc::advertClicked);
    connect(m_orderEntry, &TOrderEntry::figuresInDoubt, this, [this] {
        RequestMoney();
        RequestStocks();
    });
    addPage(QStringLiteral("Buy"), m_orderEntry->BuyPage());
    addPage(QStringLiteral("Sale"), m_orderEntry->SalePage());
    addListPage(QStringLiteral("TodayUnlist"),
                [this](QWidget& page) { fillOrderPage(page, GridUnlist, viewUnlist, unlistButtons, false); });
    // From here on a list page gets its views the first time it becomes current, so a list that is
    // not opened or requested costs none. Pages that are not waiting for views, such as Stock, Buy
    // and Sale, pass through without effect.
    connect(nbFunc, &QStackedWidget::currentChanged, this,
            [this](int index) { ensureListPage(nbFunc->widget(index)); });
    ShowPage(QStringLiteral("Stock"));
    showStockCount();

    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(viewMoney);
    topLayout->addWidget(nbFunc, 1);
    m_body->setStretchFactor(0, 1);
    m_body->setStretchFactor(1, 1);

    // Polling starts after the pages are built, because its callbacks read m_holdingCodes and
    // m_orderEntry.
    startQuotePolling();
    startTracking(config);
}

TFormMainFunc::~TFormMainFunc()
{
    // Polls end before the grids they write into; views go before the grids they show, and the order
    // pages before the sender they send through. Pages that become current while the pages go make
    // no views.
    m_tempPolling.reset();
    disconnect(nbFunc, nullptr, this, nullptr);
    // Deleted by hand: as children of the panel these two would otherwise go in the base class
    // destructor, after the panel's own members, m_sender among them, are already gone.
    delete m_orderEntry;
    delete m_body;
}

// The object name is the page's key. ShowPage and ensureListPage look it up among the direct
// children of nbFunc, and CurrentPage returns it, so two pages must not share a name.
QWidget* TFormMainFunc::addPage(const QString& name, QWidget* page)
{
    page->setObjectName(name);
    nbFunc->addWidget(page);
    return page;
}

// Adds an empty page that has only its layout, and keeps `fill` waiting until ensureListPage needs
// the views. The fill functions add to this layout, so it must be a QVBoxLayout and in place
// before they run.
QWidget* TFormMainFunc::addListPage(const QString& name, std::function<void(QWidget&)> fill)
{
    auto* page = addPage(name, new QWidget);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listPagesWithoutViews.push_back({page, std::move(fill)});
    return page;
}

void TFormMainFunc::ensureListPage(QWidget* page)
{
    const auto found = std::find_if(m_listPagesWithoutViews.begin(), m_listPagesWithoutViews.end(),
                                    [page](const ListPage& waiting) { return waiting.page == page; });
    if (found == m_listPagesWithoutViews.end())
        return;
    // The entry is moved out and erased before `fill` runs, so a page is filled once, even if
    // filling it leads back into this method. The move must come first, since erasing makes
    // `found` invalid.
    const ListPage waiting = std::move(*found);
    m_listPagesWithoutViews.erase(found);
    waiting.fill(*page);
    // A page that is shown already would show its new widgets only at the next turn of the event loop.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
}

void TFormMainFunc::ensureListPage(const QString& name)
{
    // An unknown name gives a null page, which matches no waiting entry, so the call does nothing.
    // The same holds for a page that already has its views.
    ensureListPage(nbFunc->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly));
}

// The model is a child of the view and goes with it, while the grid is only referred to and must
// outlive both. The grid's first row supplies the column headers.
QTableView* TFormMainFunc::addGridView(StringGrid& grid, QWidget* parent, StringGridTableModel** model)
{
    auto* view = new QTableView(parent);
    auto* gridModel = new StringGridTableModel(grid, StringGridTableModel::HeaderRow::FromFirstRow, view);
    view->setModel(gridModel);
    sizeView(*view, 20, 60);
    if (model)
        *model = gridModel;
    return view;
}

QWidget* TFormMainFunc::buildStockPage()
{
    auto* page = new QWidget;
    viewStock = addGridView(GridStock, page);
    viewStock->setItemDelegate(new RightAlignedColumnsDelegate(col(HoldingColumn::Quantity), viewStock));
    // Columns not listed here keep the default width of 60 that addGridView sets.
    const std::pair<HoldingColumn, int> widths[] = {
        {HoldingColumn::Code, 55},          {HoldingColumn::Last, 45},   {HoldingColumn::ChangePercent, 50},
        {HoldingColumn::ProfitPercent, 50}, {HoldingColumn::Profit, 75}, {HoldingColumn::MarketValue, 80},
        {HoldingColumn::BreakEven, 50},     {HoldingColumn::State, 45}};
    for (const auto& [column, width] : widths)
        viewStock->setColumnWidth(col(column), width);
    // Connected after addGridView has set the model, because setModel gives a view a new selection
    // model and a connection to the earlier one would be lost.
    connect(viewStock->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // View rows leave out the header, so the first holding is view row 0 but grid row
                // 1. The index is invalid when no row is current, and the quote area then keeps
                // what it shows.
                if (current.isValid())
                    GridStockSelectCell(current.row() + 1);
            });

    StatusBar = new QWidget(page);
    auto* bar = new QHBoxLayout(StatusBar);
    bar->setContentsMargins(2, 0, 20, 0);
    lbStockCount = new QLabel(StatusBar);
    lbStockCount->setFixedWidth(150);
    lbMarketValue = new QLabel(StatusBar);
    lbMarketValue->setFixedWidth(200);
    lbHint = new QLabel(QStringLiteral("点击行情栏及买五卖五区的买卖价格可快速进行买卖"), StatusBar);
    lbHint->setMinimumWidth(226);
    lbHint->setStyleSheet(QStringLiteral("color: red"));
    lbFieldExplan = new QLabel(QStringLiteral("字段说明"), StatusBar);
    lbFieldExplan->setStyleSheet(QStringLiteral("color: red; text-decoration: underline"));
    lbFieldExplan->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so eventFilter watches for the mouse release on this label.
    lbFieldExplan->installEventFilter(this);
    for (QLabel* label : {lbStockCount, lbMarketValue, lbHint, lbFieldExplan})
        label->setTextFormat(Qt::PlainText);
    bar->addWidget(lbStockCount);
    bar->addWidget(lbMarketValue);
    bar->addWidget(lbHint);
    bar->addStretch(1);
    bar->addWidget(lbFieldExplan);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(viewStock, 1);
    layout->addWidget(StatusBar);
    return page;
}

// Builds the views of either order list. `view` and `buttons` are references to the panel's own
// pointers, which stay unset until this has run; RequestEntrusts and CancelOrder rely on them
// afterwards.
void TFormMainFunc::fillOrderPage(QWidget& page, StringGrid& grid, QTableView*& view,
                                  OrderCancelButtons*& buttons, bool withRefused)
{
    StringGridTableModel* model = nullptr;
    view = addGridView(grid, &page, &model);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->setColumnWidth(col(OrderColumn::Kind), 35);
    view->setColumnWidth(col(OrderColumn::Status), 80);
    for (const OrderColumn column : {OrderColumn::OrderTime, OrderColumn::DealTime})
        view->setColumnWidth(col(column), columnWidthFor(*view, 60, widestTimeText));
    buttons = new OrderCancelButtons(*view, grid, *model);
    // The lambda copies this pointer, so a press acts on the panel's own grid and not on a copy of
    // it.
    StringGrid* target = &grid;
    connect(buttons, &OrderCancelButtons::cancelPressed, this,
            [this, target](int row) { CancelOrder(*target, row); });

    // The cast holds because addListPage gave the page a QVBoxLayout. A page with another kind of
    // layout must not be passed here.
    auto* layout = static_cast<QVBoxLayout*>(page.layout());
    // With the refused orders below, the spare height is shared 3 to 1: of 400 pixels about 300 go
    // to this view. Without them it is the only item and fills the page.
    layout->addWidget(view, 3);
    if (withRefused) {
        auto* title = new QLabel(QStringLiteral("今日被拒绝的委托"), &page);
        title->setTextFormat(Qt::PlainText);
        viewRefused = addGridView(m_sender->RefusedOrders(), &page);
        viewRefused->setColumnWidth(5, 240);
        viewRefused->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(title);
        layout->addWidget(viewRefused, 1);
    }
    buttons->Refresh();
}

void TFormMainFunc::fillDealPage(QWidget& page)
{
    viewDeal = addGridView(GridDeal, &page);
    viewDeal->verticalHeader()->setDefaultSectionSize(20);
    viewDeal->setColumnWidth(3, 50);
    viewDeal->setColumnWidth(4, 35);
    viewDeal->setColumnWidth(13, 70);
    for (const int column : {dealOrderTimeColumn, dealTimeColumn})
        viewDeal->setColumnWidth(column, columnWidthFor(*viewDeal, 60, widestTimeText));
    page.layout()->addWidget(viewDeal);
}

void TFormMainFunc::startQuotePolling()
{
    const TMorlixServers* list = m_share.quoteSources.list();
    // Without a server there is nothing to poll, and the remainder taken below would divide by
    // zero. m_tempPolling then stays null, which its reset in the destructor accepts.
    if (!list || list->Count() == 0)
        return;
    QStringList urls;
    QStringList names;
    // Both lists are filled in the same order, so entry i of each describes the same server.
    for (int i = 0; i < list->Count(); ++i) {
        urls.append(list->GetServer(i)->Ip);
        names.append(list->GetServer(i)->Name);
    }
    // Clients that start at different moments spread over the quote servers.
    QuoteServerChoice& servers = m_share.quoteSources.choice();
    // The remainder is a valid index for a tick of zero or more: with 3 servers, tick 10001 starts
    // at index 2.
    servers.reset(urls, static_cast<int>(m_platform.clock.tickMs() % list->Count()));
    // The callback returns m_holdingCodes as it stands at each call, so refreshed holdings need no
    // restart of the poll. The temporary poll below and the order pages are given the same server
    // choice.
    quotes->StartHoldPolling([this] { return m_holdingCodes; }, servers, names,
                             m_share.quoteSources.intervalMs());
    // Only the stock the buy page looked up: a poll of any other would fill the grid its checks read.
    m_tempPolling = std::make_unique<THQThreadCtrl>(
        2, quotes->GridTemp, [this] { return m_orderEntry->TemporaryQuoteCodes(); }, servers,
        m_platform.clock, m_share.quoteSources.intervalMs());
    // Connected before Start, so that the first result already has a receiver.
    connect(m_tempPolling.get(), &THQThreadCtrl::WM_QUOTES_DONE, this, &TFormMainFunc::QuotesDone);
    m_tempPolling->Start();
}

void TFormMainFunc::startTracking(const IniFile& config)
{
    TrackConnection::Settings settings;
    settings.server = readTrackServerAddress(config);
    const SessionState& session = m_share.session;
    settings.userId = toGbk(session.userId());
    settings.serverId = session.profile().ServerId;
    settings.userName = session.profile().UserName;
    settings.heartbeatIntervalMs = m_share.timing.heartbeatIntervalMs;
    settings.noHeartbeatTimeoutMs = m_share.timing.noHeartbeatTimeoutMs;
    settings.trust = installedTlsTrust();
    // The panel owns the connection as its child. The call below is queued and therefore runs from
    // the event loop, after the panel's constructor has returned.
    m_track = new TrackConnection(settings, m_platform.clock, m_platform.messages, this);
    // Started once the main window has connected the tracking window to it.
    QMetaObject::invokeMethod(m_track, &TrackConnection::Start, Qt::QueuedConnection);
}

TrackConnection& TFormMainFunc::trackConnection()
{
    return *m_track;
}

OrderSender& TFormMainFunc::sender()
{
    return *m_sender;
}

TOrderEntry& TFormMainFunc::orderEntry()
{
    return *m_orderEntry;
}

void TFormMainFunc::ShowPage(const QString& pageName)
{
    // An unknown name leaves the current page as it is.
    if (QWidget* page = nbFunc->findChild<QWidget*>(pageName, Qt::FindDirectChildrenOnly))
        nbFunc->setCurrentWidget(page);
}

QString TFormMainFunc::CurrentPage() const
{
    return nbFunc->currentWidget() ? nbFunc->currentWidget()->objectName() : QString();
}

// The commands show their page first and send their requests afterwards, so the last known figures
// stay visible until a reply replaces them.
void TFormMainFunc::CommandUserInfo()
{
    ShowPage(QStringLiteral("Stock"));
    RequestUserInfo(m_share.session.userId());
}

void TFormMainFunc::CommandBuy()
{
    m_orderEntry->ShowBuyPage();
    RequestMoney();
}

void TFormMainFunc::CommandSale()
{
    m_orderEntry->ShowSalePage();
    // The lookup is rebuilt now from the sellable stocks already held, and again when the reply to
    // RequestStocks is applied, so the page can be used while that reply is awaited.
    m_orderEntry->RebuildSaleLookup();
    RequestStocks();
}

void TFormMainFunc::CommandUnlist()
{
    ShowPage(QStringLiteral("TodayUnlist"));
    RequestEntrusts(QStringLiteral("1"));
}

void TFormMainFunc::CommandTodayEntrust()
{
    ShowPage(QStringLiteral("TodayEntrust"));
    RequestEntrusts(QStringLiteral("0"));
    RequestMoney();
}

void TFormMainFunc::CommandTodayDeal()
{
    ShowPage(QStringLiteral("TodayDeal"));
    RequestDeals();
    RequestMoney();
}

void TFormMainFunc::PrefillOrder(bool sell, const QString& code, const QString& priceText,
                                 const QString& quantityText)
{
    m_orderEntry->PrefillOrder(sell, code, priceText, quantityText);
}

void TFormMainFunc::SetAdvertPicture(const QPixmap& picture)
{
    m_orderEntry->SetAdvertPicture(picture);
}

// The common way out for the panel's own requests. Keys, user id and service address are read from
// the session at each call, so a request uses the sign-in that is current when it is posted. The
// handler runs later and has to check the reply itself, which the handlers here do through
// readReply.
void TFormMainFunc::post(const QString& endpoint, const FormFields& fields, ReplyBodyHandler handler)
{
    const SessionState& session = m_share.session;
    m_service.PostServiceRequest({m_platform.clock, session.tokenKeys(), session.userId()},
                                 session.serviceUrl() + endpoint, fields, this, std::move(handler));
}

void TFormMainFunc::RequestUserInfo(const QString& userId)
{
    post(QStringLiteral("userinfo.dll"), userInfoRequestFields(userId), [this](const ServiceReply& reply) {
        const ReplyBody body = readReply(reply);
        // A reply with a good status but an incomplete profile is turned away as well. This
        // happens before anything is changed, so the grids and the session keep the earlier
        // profile.
        if (!body.ok || !IsCompleteProfileReply(body.text)) {
            m_platform.messages.show(body.text, caption, MessageIcon::Information);
            return;
        }
        // Parsing works on a copy, and the session receives the result only once the grids have
        // been filled from it.
        TUserInfo profile = m_share.session.profile();
        profile.ParseProfileReply(body.text);
        FillMoneyValues(GridMoney, profile.InitialCapital, profile.MoneyValues);
        m_holdingCodes = FillHoldingsGrid(GridStock, profile.Holdings);
        // The move comes after both grids are filled, because `profile` must not be read once its
        // contents have been handed over.
        m_share.session.setProfile(std::move(profile));
        showStockCount();
        TakeQuoteNames(GridStock, quotes->GridHold, StockCount(GridStock));
        // Uses the quotes already in GridHold, so the refilled rows need not wait for the next
        // poll to get their figures.
        RecalcHoldings();
    });
}

void TFormMainFunc::RequestMoney()
{
    // Read before the post, so FundsRefreshed learns the point at which the funds were asked for.
    // Read inside the handler, it would also take in orders sent while the reply was on its way,
    // whose cost the figure may not contain.
    const quint64 asked = m_orderEntry->OrdersSent();
    post(QStringLiteral("money.dll"), moneyRequestFields(m_share.session.userId()),
         [this, asked](const ServiceReply& reply) {
             const ReplyBody body = readReply(reply);
             // A failed request shows no message here, unlike the list requests. The old funds
             // stay in the grid and FundsRefreshed is not called, so no pending order is treated
             // as counted.
             if (!body.ok)
                 return;
             const std::optional<MoneyReply> money = ParseMoneyReply(body.text);
             if (!money)
                 return;
             ApplyMoneyReply(GridMoney, *money);
             m_orderEntry->FundsRefreshed(asked);
         });
}

void TFormMainFunc::RequestStocks()
{
    // Taken before the post for the same reason as in RequestMoney, here for the shares that
    // pending sells hold back.
    const quint64 asked = m_orderEntry->OrdersSent();
    post(QStringLiteral("stocks.dll"), stocksRequestFields(m_share.session.userId()),
         [this, asked](const ServiceReply& reply) {
             const ReplyBody body = readReply(reply);
             if (!body.ok)
                 return;
             const StocksReplyResult result =
                 ApplyStocksReply(body.text, GridStock, GridSaleStocks, quotes->GridHold);
             // If the reply was not applied, the poll keeps its present codes and the order pages
             // are not told of a refresh.
             if (!result.applied)
                 return;
             m_holdingCodes = result.holdingCodes;
             // The lookup is rebuilt first, so both it and GridSaleStocks come from the new reply
             // by the time SaleStocksRefreshed runs.
             m_orderEntry->RebuildSaleLookup();
             m_orderEntry->SaleStocksRefreshed(asked);
         });
}

void TFormMainFunc::RequestEntrusts(const QString& type)
{
    // Type "1" selects GridUnlist with its buttons; other text, such as the "0" sent by
    // CommandTodayEntrust, selects GridEntrust.
    const bool cancellable = type == u"1";
    // The reply places the list's cancel buttons, which come with its page's views.
    ensureListPage(cancellable ? QStringLiteral("TodayUnlist") : QStringLiteral("TodayEntrust"));
    StringGrid& grid = cancellable ? GridUnlist : GridEntrust;
    // These pointers are set by fillOrderPage, so they may be dereferenced only after the
    // ensureListPage call above.
    OrderCancelButtons& buttons = cancellable ? *unlistButtons : *entrustButtons;
    post(QStringLiteral("entrust.dll"), entrustRequestFields(m_share.session.userId(), type),
         [this, &grid, &buttons](const ServiceReply& reply) { onOrderListReply(grid, buttons, reply); });
}

void TFormMainFunc::onOrderListReply(StringGrid& grid, OrderCancelButtons& buttons, const ServiceReply& reply)
{
    // The old rows go before the reply is judged, so a failed request leaves an empty list rather
    // than an outdated one. The buttons are refreshed twice: here so that none stays behind for a
    // removed row, and at the end for the new rows.
    ResetListGrid(grid);
    buttons.Refresh();
    const ReplyBody body = readReply(reply);
    if (!body.ok) {
        m_platform.messages.show(body.text, caption, MessageIcon::Error);
        return;
    }
    FillOrderGrid(grid, ParseListBody(body.text));
    buttons.Refresh();
}

void TFormMainFunc::RequestDeals()
{
    post(QStringLiteral("deal.dll"), dealRequestFields(m_share.session.userId()),
         [this](const ServiceReply& reply) {
             // Cleared before the reply is judged, as in onOrderListReply, so an error leaves no
             // earlier deals on show. This list has no buttons to keep in step.
             ResetListGrid(GridDeal);
             const ReplyBody body = readReply(reply);
             if (!body.ok) {
                 m_platform.messages.show(body.text, caption, MessageIcon::Error);
                 return;
             }
             FillDealGrid(GridDeal, ParseListBody(body.text));
         });
}

void TFormMainFunc::RecalcHoldings()
{
    // The namespace must be written out: inside the class the plain name finds this method, which
    // takes no grids, and the call would not compile.
    lbMarketValue->setText(MarketValueText(morlix::RecalcHoldings(GridStock, quotes->GridHold)));
}

void TFormMainFunc::QuotesDone(int listId)
{
    // Only list 0 makes the holdings be recalculated, while the order pages are told the id of
    // each finished list.
    if (listId == 0)
        RecalcHoldings();
    m_orderEntry->QuotesDone(listId);
}

void TFormMainFunc::CancelOrder(StringGrid& grid, int row)
{
    // Checked at the press itself, since the row's state may have changed after its button was
    // placed.
    if (!IsCancellable(grid, row))
        return;
    // A cancel turned away by the one-second rule or the settlement window leaves the row and its
    // button untouched, so it can be pressed again later.
    if (m_sender->SendOrder(CancelTicket(grid, row)) != SendOutcome::Sent)
        return;
    // Marked as soon as the request has left, without waiting for the reply. Removing the button
    // at the same time keeps a second press from sending the same cancel again.
    grid.setCell(col(OrderColumn::Status), row, CancelSubmittedText());
    (&grid == &GridUnlist ? unlistButtons : entrustButtons)->Remove(row);
}

// `row` counts the header, so the first holding is row 1. The stock is passed on by its code.
void TFormMainFunc::GridStockSelectCell(int row)
{
    quotes->ShowHeldStock(GridStock.cell(col(HoldingColumn::Code), row));
}

void TFormMainFunc::showStockCount()
{
    lbStockCount->setText(StockCountText(StockCount(GridStock)));
}

bool TFormMainFunc::eventFilter(QObject* watched, QEvent* event)
{
    // Waiting for the release means the click is over before the pop-up takes the mouse. Returning
    // true ends the event here; other events go on to the base class.
    if (watched == lbFieldExplan && event->type() == QEvent::MouseButtonRelease) {
        // QCursor::pos gives global coordinates, which ShowAt needs to compare with the screen's
        // geometry.
        TFormFieldExplan::ShowAt(QCursor::pos(), this);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace morlix
