/*
 * Builds a tabbed widget that shows quote grids beside their books and, once a row is picked, a
 * price chart. Polls write into the grids, which are plain members, and the models and delegates
 * read from them, so data can arrive before a page has views. Selecting a row points the grid, its
 * book and the page's chart at the same stock; when a poll ends, visible charts follow the row
 * whose book is shown. Left clicks on price cells leave as PriceClicked. StartHoldPolling has to
 * run before server names, poll results or greying mean anything.
 */
#include "marketdata/forms/QuoteAreaUnit.h"

#include "common/forms/GridColumnWidth.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/forms/PriceCellCursor.h"
#include "marketdata/forms/QuoteGridDelegate.h"
#include "marketdata/forms/StockChartView.h"
#include "settings/QuoteServerChoice.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace morlix {

namespace {

// In milliseconds. Rows can therefore turn grey up to about a second after the age limit is
// passed.
constexpr int staleCheckMs = 1000;

// Row 0 holds the headings, so it yields an empty string just like a row past the end or a
// negative one. Callers take empty as "no stock here" and leave the chart on what it showed.
QString codeOfRow(const StringGrid& quotes, int row)
{
    return row > 0 && row < quotes.rowCount() ? quotes.cell(0, row).trimmed() : QString();
}

// Call it after setModel: a header ignores a width for a column it does not have yet.
void sizeQuoteView(QTableView& view)
{
    view.verticalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(20);
    view.horizontalHeader()->setDefaultSectionSize(55);
    view.setColumnWidth(col(QuoteColumn::VolumeLots), 70);
    view.setColumnWidth(col(QuoteColumn::Turnover), 90);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Needs the model set first, like sizeQuoteView. The scroll bars are off, so the fixed width at
// the end must leave room for the columns; nothing else would bring a cut-off one into view.
void sizeBookView(QTableView& view)
{
    view.verticalHeader()->hide();
    view.horizontalHeader()->hide();
    view.verticalHeader()->setDefaultSectionSize(21);
    view.horizontalHeader()->setDefaultSectionSize(60);
    view.horizontalHeader()->setStretchLastSection(true);
    const int priceWidth = columnWidthFor(view, 50, QStringLiteral("8888.88"));
    const int volumeWidth = columnWidthFor(view, 70, QStringLiteral("8,888,800"));
    view.setColumnWidth(col(BookColumn::Price), priceWidth);
    view.setColumnWidth(col(BookColumn::Volume), volumeWidth);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // 60 is the default column width from above and 40 is spare room, which the stretched last
    // column takes up. With price and volume widths of 50 and 70 the view is 60 + 50 + 70 + 40 =
    // 220 pixels wide.
    view.setFixedWidth(60 + priceWidth + volumeWidth + 40);
}

} // namespace

TQuoteArea::TQuoteArea(const Clock& clock, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_holdStatus(clock)
{
    for (StringGrid* book : {&GridBuySaleHold, &GridBuySaleSelect, &GridBuySaleTemp})
        SetupBookGrid(*book);
    SetupQuoteGrid(GridHold, GridBuySaleHold);
    SetupQuoteGrid(GridSelect, GridBuySaleSelect);
    SetupQuoteGrid(GridTemp, GridBuySaleTemp);

    pageHQ = new QTabWidget(this);
    pageHQ->setTabPosition(QTabWidget::West);
    tabHold = addPage(QStringLiteral("持仓股票"), GridHold, GridBuySaleHold, viewHold, viewBuySaleHold);
    tabSelect =
        addPage(QStringLiteral("自选股"), GridSelect, GridBuySaleSelect, viewSelect, viewBuySaleSelect);
    tabTemp = addPage(QStringLiteral("临时股票"), GridTemp, GridBuySaleTemp, viewTemp, viewBuySaleTemp);
    pageHQ->setTabVisible(pageHQ->indexOf(tabSelect), false);
    pageHQ->setCurrentWidget(tabHold);
    // The first page is already current and the signal is not connected yet, so nothing else would
    // make its views. The delegate lookup below dereferences viewHold and depends on this call.
    ensurePageViews(tabHold);
    connect(pageHQ, &QTabWidget::currentChanged, this,
            [this](int index) { ensurePageViews(pageHQ->widget(index)); });
    // Kept so that RefreshStaleness can switch the grey drawing of this one grid; the other pages'
    // delegates are never told to go stale.
    m_holdDelegate = qobject_cast<QuoteGridDelegate*>(viewHold->itemDelegate());

    lbQuoteStatus = new QLabel(this);
    // The text contains server names or URLs. A label left to guess the format could take some of
    // them for rich text.
    lbQuoteStatus->setTextFormat(Qt::PlainText);
    lbQuoteStatus->setText(m_holdStatus.text());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pageHQ, 1);
    layout->addWidget(lbQuoteStatus);

    m_staleTimer.setInterval(staleCheckMs);
    connect(&m_staleTimer, &QTimer::timeout, this, &TQuoteArea::RefreshStaleness);
}

// The grids are members, and members are destroyed before the QWidget base deletes its children.
// Left to the base class, the views would for a while stand on grids that are gone.
TQuoteArea::~TQuoteArea()
{
    // The polls end, and the views and models go, before the grids that they write into and show.
    // Pages that become current while the pager takes its pages down get no views.
    m_holdPolling.reset();
    disconnect(pageHQ, nullptr, this, nullptr);
    delete pageHQ;
}

// Stores the addresses of the view pointers, not their values, so that makePageViews can fill them
// in later. The references passed in must therefore be to members of the area, not to locals.
QWidget* TQuoteArea::addPage(const QString& caption, StringGrid& quotes, StringGrid& book,
                             QTableView*& quoteView, QTableView*& bookView)
{
    auto* page = new QWidget(pageHQ);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pagesWithoutViews.push_back({page, &quotes, &book, &quoteView, &bookView});
    pageHQ->addTab(page, caption);
    return page;
}

// Does nothing for a page that has its views, for an unknown widget or for null, which the pager
// gives when no page is current.
void TQuoteArea::ensurePageViews(QWidget* tab)
{
    const auto found = std::find_if(m_pagesWithoutViews.begin(), m_pagesWithoutViews.end(),
                                    [tab](const PageParts& parts) { return parts.page == tab; });
    if (found == m_pagesWithoutViews.end())
        return;
    // Copied because erase invalidates the iterator. The entry goes before the views are made, so
    // a nested call for the same page finds nothing and cannot build a second set.
    const PageParts parts = *found;
    m_pagesWithoutViews.erase(found);
    makePageViews(parts);
}

void TQuoteArea::makePageViews(const PageParts& parts)
{
    QWidget* page = parts.page;
    StringGrid& quotes = *parts.quotes;
    StringGrid& book = *parts.book;
    auto* quoteModel = new StringGridTableModel(quotes, StringGridTableModel::HeaderRow::FromFirstRow, page);
    auto* bookModel = new StringGridTableModel(book, StringGridTableModel::HeaderRow::None, page);

    auto* quoteView = new QTableView(page);
    quoteView->setModel(quoteModel);
    quoteView->setItemDelegate(
        new QuoteGridDelegate(QuoteGridDelegate::Kind::Quotes, quotes, *quoteModel, quoteView));
    sizeQuoteView(*quoteView);
    new PriceCellCursor(*quoteView, *quoteModel, isQuotePriceCell);

    auto* bookView = new QTableView(page);
    bookView->setModel(bookModel);
    bookView->setItemDelegate(
        new QuoteGridDelegate(QuoteGridDelegate::Kind::Book, book, *bookModel, bookView));
    sizeBookView(*bookView);
    new PriceCellCursor(*bookView, *bookModel, isBookPriceCell);

    // A click or a key that makes a quote row current shows that row's book.
    StringGrid* grid = &quotes;
    // The connection must follow setModel, which gives the view a new selection model. It reacts
    // to a change of the current row, so clicking the row that is already current does not come
    // through here.
    connect(quoteView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, page, grid, quoteModel](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                const int row = quoteModel->gridRow(current.row());
                grid->setCurrentRow(row);
                selectQuoteRow(*grid, row);
                showChart(page, *grid, row);
            });

    auto* layout = static_cast<QHBoxLayout*>(page->layout());
    layout->addWidget(quoteView, 1);
    layout->addWidget(bookView);
    // A page that is shown already would show its new views only at the next turn of the event loop.
    quoteView->show();
    bookView->show();
    *parts.quoteView = quoteView;
    *parts.bookView = bookView;
    quoteView->viewport()->installEventFilter(this);
    bookView->viewport()->installEventFilter(this);
    // eventFilter dereferences the view pointers of the entries in this list, so an entry is added
    // once both are filled in. The signal comes last, and its receivers find the page complete.
    m_pagesWithViews.push_back(parts);
    Q_EMIT pageViewsMade(quoteView, bookView);
}

bool TQuoteArea::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to a mouse event is valid only for mouse events.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QWidget::eventFilter(watched, event);
    const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
    for (const PageParts& parts : m_pagesWithViews) {
        if (watched == (*parts.quoteView)->viewport())
            priceReleased(parts, false, position);
        else if (watched == (*parts.bookView)->viewport())
            priceReleased(parts, true, position);
    }
    // The event is passed on rather than consumed, so the view still does its own handling of the
    // release.
    return QWidget::eventFilter(watched, event);
}

void TQuoteArea::priceReleased(const PageParts& parts, bool book, const QPoint& position)
{
    QTableView* view = book ? *parts.bookView : *parts.quoteView;
    const auto* model = qobject_cast<const StringGridTableModel*>(view->model());
    const QModelIndex index = view->indexAt(position);
    if (!model || !index.isValid())
        return;
    const int column = index.column();
    const int row = model->gridRow(index.row());
    const StringGrid& quotes = *parts.quotes;
    if (!book) {
        // The row is checked against the grid itself, since polls can change the grid's rows
        // independently of the view.
        if (isQuotePriceCell(column, row) && row < quotes.rowCount())
            Q_EMIT PriceClicked(quoteRowFacts(quotes, row), quotes.cell(column, row),
                                column == col(QuoteColumn::Bid));
        return;
    }
    // A book shows the row its quote grid's link names.
    const std::shared_ptr<QuoteGridLink> link = quoteGridLink(quotes);
    // Tag is the quote row whose book is shown. With 4 rows in the grid, Tags 1 to 3 are accepted;
    // 0 is the heading and 4 is past the end, and neither names a stock.
    if (!isBookPriceCell(column, row) || !link || link->Tag < 1 || link->Tag >= quotes.rowCount())
        return;
    // Rows below the separator are the bid levels, those above it the ask levels.
    Q_EMIT PriceClicked(quoteRowFacts(quotes, link->Tag), parts.book->cell(column, row),
                        row > bookSeparatorRow);
}

StockChartView* TQuoteArea::chartOf(const QWidget* tab) const
{
    for (const ChartParts& parts : m_charts) {
        if (parts.page == tab)
            return parts.chart;
    }
    return nullptr;
}

void TQuoteArea::showChart(QWidget* page, const StringGrid& quotes, int row)
{
    const QString code = codeOfRow(quotes, row);
    if (code.isEmpty())
        return;
    StockChartView* chart = chartOf(page);
    // m_servers is still null if a row is selected before polling starts; StartHoldPolling hands
    // the servers to charts made by then. The chart has the same stretch as the quote view, so the
    // two share the width the fixed book leaves.
    if (!chart) {
        // Made on first use, so that the area shows as soon as before.
        chart = new StockChartView(m_clock, m_servers, page);
        static_cast<QHBoxLayout*>(page->layout())->addWidget(chart, 1);
        chart->show();
        m_charts.push_back({page, &quotes, chart});
        Q_EMIT chartMade(chart);
    }
    chart->showStock(code);
}

void TQuoteArea::followShownRow(const ChartParts& parts)
{
    // The chart shows the stock whose book is shown, which new rows may have moved to another stock.
    const std::shared_ptr<QuoteGridLink> link = quoteGridLink(*parts.quotes);
    // Without a link the grid's current row decides. An empty code, as when the row has vanished,
    // keeps the chart on its present stock and just refreshes it.
    const QString code = codeOfRow(*parts.quotes, link ? link->Tag : parts.quotes->currentRow());
    if (!code.isEmpty() && code != parts.chart->feed().code())
        parts.chart->showStock(code);
    else
        parts.chart->refresh();
}

std::optional<QuoteRowFacts> TQuoteArea::QuoteOf(const QString& code) const
{
    for (const StringGrid* grid : {&GridHold, &GridTemp, &GridSelect}) {
        if (const int row = rowOfCode(*grid, code); row > 0)
            return quoteRowFacts(*grid, row);
    }
    return std::nullopt;
}

std::optional<QuoteRowFacts> TQuoteArea::HeldQuoteOf(const QString& code) const
{
    if (const int row = rowOfCode(GridHold, code); row > 0)
        return quoteRowFacts(GridHold, row);
    return std::nullopt;
}

bool TQuoteArea::ShowHeldStock(const QString& code)
{
    const int row = rowOfCode(GridHold, code);
    if (row <= 0)
        return false;
    pageHQ->setCurrentWidget(tabHold);
    if (const auto* model = qobject_cast<const StringGridTableModel*>(viewHold->model()))
        viewHold->selectRow(model->modelRow(row));
    // selectRow reports a change only if another row was current. Repeating the two steps here
    // shows the book even when the held stock was already selected.
    GridHold.setCurrentRow(row);
    selectQuoteRow(GridHold, row);
    return true;
}

void TQuoteArea::ShowTemporaryQuotes()
{
    pageHQ->setCurrentWidget(tabTemp);
}

void TQuoteArea::ShowLookedUpQuote(const QuotePollResult& result)
{
    const std::shared_ptr<QuoteGridLink> link = quoteGridLink(GridTemp);
    // The book is null when the grid has no link. The charts are updated afterwards because
    // followShownRow reads the code from the new rows.
    applyQuoteRows(GridTemp, result.rows, result.SelectedRow, link ? link->BookGrid.data() : nullptr);
    for (const ChartParts& parts : m_charts) {
        if (parts.quotes == &GridTemp)
            followShownRow(parts);
    }
}

void TQuoteArea::StartHoldPolling(THQThreadCtrl::CodeSource codes, QuoteServerChoice& servers,
                                  QStringList serverNames, qint64 intervalMs)
{
    // Set before Start, because holdPollEnded reads the servers, their names and the interval.
    m_servers = &servers;
    m_serverNames = std::move(serverNames);
    m_intervalMs = intervalMs;
    m_holdPolling =
        std::make_unique<THQThreadCtrl>(0, GridHold, std::move(codes), servers, m_clock, intervalMs);
    connect(m_holdPolling.get(), &THQThreadCtrl::PollEnded, this, &TQuoteArea::holdPollEnded);
    connect(m_holdPolling.get(), &THQThreadCtrl::WM_QUOTES_DONE, this, &TQuoteArea::WM_QUOTES_DONE);
    // The charts fetch their minute bars on the quotes' schedule.
    connect(m_holdPolling.get(), &THQThreadCtrl::WM_QUOTES_DONE, this, [this] {
        // Charts on pages not in front are skipped, so they fetch nothing; they catch up at the
        // first finished poll after they become visible.
        for (const ChartParts& parts : m_charts) {
            if (parts.chart->isVisible())
                followShownRow(parts);
        }
    });
    for (const ChartParts& parts : m_charts)
        parts.chart->setServers(&servers);
    m_holdPolling->Start();
    m_staleTimer.start();
}

void TQuoteArea::holdPollEnded(bool ok, int serverIndex, const QString& serverUrl)
{
    // The choice may have moved on since this poll, so the server just asked and the one to be
    // asked next are named separately.
    const QuoteServerChoice::Choice next = m_servers->current();
    m_holdStatus.pollEnded(ok, serverName(serverIndex, serverUrl), serverName(next.index, next.url));
    lbQuoteStatus->setText(m_holdStatus.text());
    // Updates the greying at once instead of waiting for the next timer tick.
    RefreshStaleness();
}

void TQuoteArea::RefreshStaleness()
{
    const bool stale = m_holdStatus.stale(m_intervalMs);
    // Setting the flag does not repaint by itself, so the viewport is updated here, and only on a
    // change rather than at every tick.
    if (m_holdDelegate && m_holdDelegate->stale() != stale) {
        m_holdDelegate->setStale(stale);
        viewHold->viewport()->update();
    }
}

QString TQuoteArea::serverName(int index, const QString& url) const
{
    // value() gives an empty string for an index outside the list, including a negative one, so
    // unnamed and unlisted servers both show their URL.
    const QString name = m_serverNames.value(index);
    return name.isEmpty() ? url : name;
}

} // namespace morlix
