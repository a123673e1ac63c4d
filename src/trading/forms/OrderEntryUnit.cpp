#include "trading/forms/OrderEntryUnit.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/Platform.h"
#include "common/ProgramPaths.h"
#include "common/QueuedHandover.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/CodeRules.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/HQThread.h"
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/QuoteRequest.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "marketdata/forms/StockSearchGroupUnit.h"
#include "settings/UserSettings.h"
#include "startup/GlobalShare.h"
#include "trading/OrderChecks.h"
#include "trading/OrderFigures.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"
#include "trading/forms/ConfirmUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace morlix {

namespace {

const QString caption = QStringLiteral("提示信息");
const QString pageBuy = QStringLiteral("Buy");
const QString pageSale = QStringLiteral("Sale");
constexpr int saleCodeColumn = 0;
constexpr int saleNameColumn = 1;
constexpr int saleNumberColumn = 2;
constexpr int pickableEntryBytes = 17; // the lookup picks only entries longer than 16 bytes
constexpr int bookBid1Row = bookSeparatorRow + 1;
constexpr int bookAsk1Row = bookSeparatorRow - 1;
constexpr double maximumPrice = 1000.0;

// The first data row whose column 0 holds `code`, or -1.
int rowOfCode(const StringGrid& grid, const QString& code)
{
    if (code.isEmpty())
        return -1;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (grid.cell(0, row) == code)
            return row;
    }
    return -1;
}

QLabel* colouredLabel(QWidget* parent, Qt::GlobalColor color, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QDoubleSpinBox* priceBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(2);
    box->setSingleStep(0.01);
    box->setRange(0.0, maximumPrice);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return box;
}

QToolButton* refreshButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setText(QStringLiteral("↻"));
    button->setToolTip(QStringLiteral("刷新股票价格"));
    return button;
}

QLabel* advertImage(QWidget* parent, const QPixmap& picture)
{
    auto* image = new QLabel(parent);
    image->setCursor(Qt::PointingHandCursor);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(picture);
    return image;
}

void setLimitLabels(QLabel* upper, QLabel* lower, const LimitTexts& texts)
{
    upper->setText(texts.upper);
    lower->setText(texts.lower);
}

// The name of a code as the code box's lookup would pick it; empty when the directory lacks it.
QString directoryName(TStockSearch& directory, const QString& code)
{
    const QByteArray codeBytes = toGbk(code);
    if (codeBytes.size() != 6)
        return {};
    directory.Search(codeBytes);
    for (const QByteArray& entry : directory.Results()) {
        if (entry.startsWith(codeBytes) && entry.size() >= pickableEntryBytes)
            return fromGbk(entry.mid(9, 8)).trimmed();
    }
    return {};
}

void focusWhenVisible(QWidget* widget)
{
    if (widget->isVisible())
        widget->setFocus();
}

} // namespace

TOrderEntry::TOrderEntry(OrderEntryContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)), m_buyPage(new QWidget), m_salePage(new QWidget)
{
    buildBuyPage();
    buildSalePage();
    wireQuickFill();
    connect(&m_context.sender, &OrderSender::orderDone, this, &TOrderEntry::orderDone);
    lbBuyMoney->setText(m_context.GridMoney.cell(1, 2));
    EditBuyPriceChange();
    RebuildSaleLookup();
}

TOrderEntry::~TOrderEntry()
{
    setBusy(false);
    m_lookupPolls.cancelAll();
    // Pages that no notebook took are still ours.
    if (m_buyPage && !m_buyPage->parent())
        delete m_buyPage;
    if (m_salePage && !m_salePage->parent())
        delete m_salePage;
}

QWidget* TOrderEntry::BuyPage() const
{
    return m_buyPage;
}

QWidget* TOrderEntry::SalePage() const
{
    return m_salePage;
}

void TOrderEntry::buildBuyPage()
{
    QWidget* page = m_buyPage;
    lbBuyMoney = colouredLabel(page, Qt::red);
    EditBuyCode = new QLineEdit(page);
    lbBuyName = colouredLabel(page, Qt::blue);
    lbBuyZTJ = colouredLabel(page, Qt::red);
    lbBuyDTJ = colouredLabel(page, Qt::darkGreen);
    EditBuyPrice = priceBox(page);
    btnRefreshBuyPrice = refreshButton(page);
    lbBuyNumber = new QLabel(page);
    lbBuyNumber->setTextFormat(Qt::PlainText);
    EditBuyNumber = new QLineEdit(page);
    btnBuy = new QPushButton(QStringLiteral("下单"), page);
    ImageBuy = advertImage(page, QPixmap(programFolderForThisProgram() + QStringLiteral("/DefaultAd.jpg")));

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(QStringLiteral("可用资金："), page), row, 0);
    form->addWidget(lbBuyMoney, row++, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("股票代码："), page), row, 0);
    form->addWidget(EditBuyCode, row, 1);
    form->addWidget(lbBuyName, row++, 2);
    form->addWidget(new QLabel(QStringLiteral("涨停价："), page), row, 0);
    form->addWidget(lbBuyZTJ, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("跌停价："), page), row, 0);
    form->addWidget(lbBuyDTJ, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("买入价格："), page), row, 0);
    form->addWidget(EditBuyPrice, row, 1);
    form->addWidget(btnRefreshBuyPrice, row++, 2, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("可买数量："), page), row, 0);
    form->addWidget(lbBuyNumber, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("买入数量："), page), row, 0);
    form->addWidget(EditBuyNumber, row, 1);
    form->addWidget(new QLabel(QStringLiteral("股"), page), row++, 2);
    form->addWidget(btnBuy, row++, 1);
    form->setRowStretch(row, 1);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(ImageBuy, 1);

    // The drop list floats over the page below the code box, so it is placed after the layout.
    lbBuyStock = new QListWidget(page);
    m_buyLookup = new TStockSearchGroup(EditBuyCode, m_context.share.StockDirectory, lbBuyStock, this);
    connect(m_buyLookup, &TStockSearchGroup::OnSelect, this, &TOrderEntry::OnBuyCodeChosen);

    connect(EditBuyPrice, &QDoubleSpinBox::valueChanged, this, &TOrderEntry::EditBuyPriceChange);
    connect(btnRefreshBuyPrice, &QToolButton::clicked, this, &TOrderEntry::btnRefreshBuyPriceClick);
    connect(btnBuy, &QPushButton::clicked, this, &TOrderEntry::SubmitBuy);
    EditBuyPrice->installEventFilter(this);
    EditBuyNumber->installEventFilter(this);
    ImageBuy->installEventFilter(this);
}

void TOrderEntry::buildSalePage()
{
    QWidget* page = m_salePage;
    EditSaleCode = new QLineEdit(page);
    lbSaleName = colouredLabel(page, Qt::blue);
    lbSaleZTJ = colouredLabel(page, Qt::red);
    lbSaleDTJ = colouredLabel(page, Qt::darkGreen);
    EditSalePrice = priceBox(page);
    sbRefreshSalePrice = refreshButton(page);
    lbSaleNumber = new QLabel(page);
    lbSaleNumber->setTextFormat(Qt::PlainText);
    EditSaleNumber = new QLineEdit(page);
    btnSale = new QPushButton(QStringLiteral("下单"), page);
    // The buy page's picture, so the default advert is decoded once for both pages.
    ImageSale = advertImage(page, ImageBuy->pixmap());

    m_saleStocksModel = new StringGridTableModel(m_context.GridSaleStocks,
                                                 StringGridTableModel::HeaderRow::FromFirstRow, page);
    viewSaleStocks = new QTableView(page);
    viewSaleStocks->setModel(m_saleStocksModel);
    viewSaleStocks->verticalHeader()->hide();
    viewSaleStocks->verticalHeader()->setDefaultSectionSize(20);
    viewSaleStocks->horizontalHeader()->setDefaultSectionSize(65);
    viewSaleStocks->setSelectionBehavior(QAbstractItemView::SelectRows);
    viewSaleStocks->setSelectionMode(QAbstractItemView::SingleSelection);
    viewSaleStocks->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* form = new QGridLayout;
    int row = 0;
    form->addWidget(new QLabel(QStringLiteral("股票代码："), page), row, 0);
    form->addWidget(EditSaleCode, row, 1);
    form->addWidget(lbSaleName, row++, 2);
    form->addWidget(new QLabel(QStringLiteral("涨停价："), page), row, 0);
    form->addWidget(lbSaleZTJ, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("跌停价："), page), row, 0);
    form->addWidget(lbSaleDTJ, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("卖出价格："), page), row, 0);
    form->addWidget(EditSalePrice, row, 1);
    form->addWidget(sbRefreshSalePrice, row++, 2, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("可卖数量："), page), row, 0);
    form->addWidget(lbSaleNumber, row++, 1);
    form->addWidget(new QLabel(QStringLiteral("卖出数量："), page), row, 0);
    form->addWidget(EditSaleNumber, row, 1);
    form->addWidget(new QLabel(QStringLiteral("股"), page), row++, 2);
    form->addWidget(btnSale, row++, 1);
    form->setRowStretch(row, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(viewSaleStocks, 1);
    right->addWidget(ImageSale);

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(form);
    layout->addLayout(right, 1);

    lbSaleStock = new QListWidget(page);
    m_saleLookup = new TStockSearchGroup(EditSaleCode, SaleDirectory, lbSaleStock, this);
    connect(m_saleLookup, &TStockSearchGroup::OnSelect, this, &TOrderEntry::OnSaleCodeChosen);

    connect(viewSaleStocks->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    GridSaleStocksSelectCell(current.column(), m_saleStocksModel->gridRow(current.row()));
            });
    connect(EditSalePrice, &QDoubleSpinBox::valueChanged, this, &TOrderEntry::EditBuyPriceChange);
    connect(sbRefreshSalePrice, &QToolButton::clicked, this, &TOrderEntry::sbRefreshSalePriceClick);
    connect(btnSale, &QPushButton::clicked, this, &TOrderEntry::SubmitSale);
    EditSalePrice->installEventFilter(this);
    EditSaleNumber->installEventFilter(this);
    ImageSale->installEventFilter(this);
}

void TOrderEntry::wireQuickFill()
{
    TQuoteArea& quotes = m_context.quotes;
    for (QTableView* view : {quotes.viewHold, quotes.viewSelect, quotes.viewTemp, quotes.viewBuySaleHold,
                             quotes.viewBuySaleSelect, quotes.viewBuySaleTemp}) {
        if (view)
            view->viewport()->installEventFilter(this);
    }
    connect(&quotes, &TQuoteArea::pageViewsMade, this, [this](QTableView* quoteView, QTableView* bookView) {
        quoteView->viewport()->installEventFilter(this);
        bookView->viewport()->installEventFilter(this);
    });
}

bool TOrderEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (pagesGone())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EditBuyPrice) {
                EditBuyNumber->setFocus();
                return true;
            }
            if (watched == EditSalePrice) {
                EditSaleNumber->setFocus();
                return true;
            }
            if (watched == EditBuyNumber) {
                SubmitBuy();
                return true;
            }
            if (watched == EditSaleNumber) {
                SubmitSale();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ImageBuy || watched == ImageSale) {
            Q_EMIT advertClicked();
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (auto* view = qobject_cast<QTableView*>(watched->parent()))
                quotePriceReleased(*view, mouse->position().toPoint());
        }
    }
    return QObject::eventFilter(watched, event);
}

void TOrderEntry::quotePriceReleased(QTableView& view, const QPoint& position)
{
    const auto* model = qobject_cast<const StringGridTableModel*>(view.model());
    const QModelIndex index = view.indexAt(position);
    if (!model || !index.isValid())
        return;
    const int column = index.column();
    const int row = model->gridRow(index.row());
    TQuoteArea& quotes = m_context.quotes;
    StringGrid* quoteGrid = nullptr;
    StringGrid* bookGrid = nullptr;
    if (&view == quotes.viewHold)
        quoteGrid = &quotes.GridHold;
    else if (&view == quotes.viewSelect)
        quoteGrid = &quotes.GridSelect;
    else if (&view == quotes.viewTemp)
        quoteGrid = &quotes.GridTemp;
    else if (&view == quotes.viewBuySaleHold)
        bookGrid = &quotes.GridBuySaleHold;
    else if (&view == quotes.viewBuySaleSelect)
        bookGrid = &quotes.GridBuySaleSelect;
    else if (&view == quotes.viewBuySaleTemp)
        bookGrid = &quotes.GridBuySaleTemp;

    bool buySide = false;
    QString priceText;
    if (quoteGrid) {
        if (!isQuotePriceCell(column, row))
            return;
        buySide = column == col(QuoteColumn::Bid);
        priceText = quoteGrid->cell(column, row);
    } else if (bookGrid) {
        if (!isBookPriceCell(column, row))
            return;
        const auto owner = buySaleObject(*bookGrid);
        if (!owner || !owner->QuoteGrid)
            return;
        quoteGrid = owner->QuoteGrid.data();
        buySide = row > bookSeparatorRow;
        priceText = bookGrid->cell(column, row);
    } else {
        return;
    }

    const QString page = m_context.currentPage();
    if (page != pageBuy && page != pageSale) {
        if (buySide)
            ShowBuyPage();
        else
            ShowSalePage();
    }
    const QString shown = m_context.currentPage();
    if (shown == pageBuy)
        FillOrderFromQuote(*quoteGrid, priceText, false);
    else if (shown == pageSale)
        FillOrderFromQuote(*quoteGrid, priceText, true);
}

void TOrderEntry::EditBuyPriceChange()
{
    lbBuyNumber->setText(BuyableQuantityText(lbBuyMoney->text(), EditBuyPrice->value()));
}

void TOrderEntry::SetBuyMoney(const QString& text)
{
    if (pagesGone())
        return;
    lbBuyMoney->setText(text);
    EditBuyPriceChange();
}

void TOrderEntry::ShowBuyPage(const QString& code)
{
    if (pagesGone())
        return;
    m_context.showPage(pageBuy);
    SetBuyMoney(m_context.GridMoney.cell(1, 2));
    EditBuyCode->setFocus();
    if (!code.isEmpty())
        EditBuyCode->setText(code);
}

void TOrderEntry::ShowSalePage()
{
    if (pagesGone())
        return;
    StringGrid& sale = m_context.GridSaleStocks;
    const StringGrid& stock = m_context.GridStock;
    if (sale.rowCount() != stock.rowCount()) {
        const StringGrid& hold = m_context.quotes.GridHold;
        GridUpdateBatch batch(sale);
        sale.setRowCount(std::max(stock.rowCount(), 1));
        for (int row = 1; row < stock.rowCount(); ++row) {
            const QString code = stock.cell(0, row);
            sale.setRowTexts(row, {code, hold.cell(col(QuoteColumn::Name), rowOfCode(hold, code)),
                                   stock.cell(3, row), stock.cell(4, row)});
        }
    }
    m_context.showPage(pageSale);
    EditSaleCode->setFocus();
}

void TOrderEntry::RebuildSaleLookup()
{
    const StringGrid& sale = m_context.GridSaleStocks;
    QList<QByteArray> entries;
    for (int row = 1; row < sale.rowCount(); ++row) {
        const QString code = sale.cell(saleCodeColumn, row);
        if (code.isEmpty())
            continue;
        QByteArray entry = toGbk(code).leftJustified(9, ' ') + toGbk(sale.cell(saleNameColumn, row));
        entries.append(entry.leftJustified(pickableEntryBytes, ' '));
    }
    SaleDirectory.setItems(entries);
}

void TOrderEntry::SaleStocksChanged()
{
    if (pagesGone())
        return;
    const QString code = EditSaleCode->text();
    if (code.isEmpty())
        return;
    const int row = rowOfCode(m_context.GridSaleStocks, code);
    lbSaleNumber->setText(row > 0 ? m_context.GridSaleStocks.cell(saleNumberColumn, row)
                                  : QStringLiteral("0"));
}

void TOrderEntry::setBuyCode(const QString& code)
{
    const QSignalBlocker quiet(EditBuyCode);
    EditBuyCode->setText(code);
}

void TOrderEntry::setSaleCode(const QString& code)
{
    const QSignalBlocker quiet(EditSaleCode);
    EditSaleCode->setText(code);
}

void TOrderEntry::OnBuyCodeChosen()
{
    // Directory names are padded to eight bytes; the padding is no part of the name.
    chooseBuyStock(m_buyLookup->Code(), m_buyLookup->Name().trimmed());
}

void TOrderEntry::chooseBuyStock(const QString& code, const QString& name)
{
    setBuyCode(code);
    lbBuyName->setText(name);
    m_awaitingLookupQuote = false;
    m_keepPrefilledPrice = false;
    if (name.isEmpty())
        return;

    m_awaitingLookupQuote = true;
    m_awaitedCode = code;
    auto poll = std::make_unique<THQThread>(LookupListId, JoinQuoteCodes({QString(), code}), 1,
                                            m_context.share.QuoteServer);
    connect(poll.get(), &THQThread::QuotesFetched, this, &TOrderEntry::lookupQuoteFetched,
            Qt::QueuedConnection);
    m_lookupPolls.start(std::move(poll));
    m_context.quotes.pageHQ->setCurrentWidget(m_context.quotes.tabTemp);
    EditBuyPrice->setDecimals(PriceDecimals(code));
    EditBuyPrice->setFocus();
}

void TOrderEntry::lookupQuoteFetched(const QuotePollResult& result)
{
    passQueuedHandover();
    if (result.ok) {
        StringGrid& grid = m_context.quotes.GridTemp;
        const std::shared_ptr<QuoteGridLink> link = quoteGridLink(grid);
        applyQuoteRows(grid, result.rows, result.SelectedRow, link ? link->BookGrid.data() : nullptr);
    }
    QuotesDone(LookupListId);
}

void TOrderEntry::QuotesDone(int listId)
{
    if (pagesGone())
        return;
    if (listId != LookupListId || !m_awaitingLookupQuote)
        return;
    TQuoteArea& quotes = m_context.quotes;
    const StringGrid& grid = quotes.GridTemp;
    // A late poll of an earlier code must not fill the order of this one.
    if (quotes.pageHQ->currentWidget() != quotes.tabTemp ||
        grid.cell(col(QuoteColumn::Code), 1) != m_awaitedCode)
        return;
    m_awaitingLookupQuote = false;
    const QString code = grid.cell(col(QuoteColumn::Code), 1);
    if (!m_keepPrefilledPrice)
        EditBuyPrice->setValue(readDouble(grid.cell(col(QuoteColumn::Ask), 1)));
    m_keepPrefilledPrice = false;
    setLimitLabels(lbBuyZTJ, lbBuyDTJ,
                   StockLimitTexts(code, grid.cell(col(QuoteColumn::Name), 1),
                                   grid.cell(col(QuoteColumn::PrevClose), 1), UnlimitedTexts()));
}

void TOrderEntry::OnSaleCodeChosen()
{
    const int row = rowOfCode(m_context.GridSaleStocks, m_saleLookup->Code());
    if (row <= 0)
        return;
    selectSaleRow(row);
    EditSalePrice->setFocus();
}

void TOrderEntry::selectSaleRow(int row)
{
    const int modelRow = m_saleStocksModel->modelRow(row);
    QItemSelectionModel* selection = viewSaleStocks->selectionModel();
    if (selection->currentIndex().isValid() && selection->currentIndex().row() == modelRow)
        GridSaleStocksSelectCell(0, row);
    else
        viewSaleStocks->selectRow(modelRow);
}

void TOrderEntry::GridSaleStocksSelectCell(int /*column*/, int row)
{
    const StringGrid& sale = m_context.GridSaleStocks;
    if (row < 1 || row >= sale.rowCount())
        return;
    const QString code = sale.cell(saleCodeColumn, row);
    const QString name = sale.cell(saleNameColumn, row);
    setSaleCode(code);
    lbSaleName->setText(name);
    lbSaleNumber->setText(sale.cell(saleNumberColumn, row));
    EditSalePrice->setDecimals(PriceDecimals(code));

    TQuoteArea& quotes = m_context.quotes;
    StringGrid& hold = quotes.GridHold;
    const int holdRow = rowOfCode(hold, code);
    if (holdRow <= 0) {
        setLimitLabels(lbSaleZTJ, lbSaleDTJ, UnlimitedTexts());
        return;
    }
    EditSalePrice->setValue(readDouble(hold.cell(col(QuoteColumn::Bid), holdRow)));
    focusWhenVisible(EditSalePrice);
    quotes.pageHQ->setCurrentWidget(quotes.tabHold);
    if (const auto* holdModel = qobject_cast<const StringGridTableModel*>(quotes.viewHold->model()))
        quotes.viewHold->selectRow(holdModel->modelRow(holdRow));
    hold.setCurrentRow(holdRow);
    selectQuoteRow(hold, holdRow);
    setLimitLabels(lbSaleZTJ, lbSaleDTJ,
                   StockLimitTexts(code, hold.cell(col(QuoteColumn::Name), holdRow),
                                   hold.cell(col(QuoteColumn::PrevClose), holdRow), UnlimitedTexts()));
}

void TOrderEntry::FillOrderFromQuote(const StringGrid& quoteGrid, const QString& priceText, bool sell)
{
    const int row = quoteGrid.currentRow();
    if (row < 1 || row >= quoteGrid.rowCount())
        return;
    const QString code = quoteGrid.cell(col(QuoteColumn::Code), row);
    const QString name = quoteGrid.cell(col(QuoteColumn::Name), row);
    const double price = readDouble(priceText);
    const LimitTexts limits =
        StockLimitTexts(code, name, quoteGrid.cell(col(QuoteColumn::PrevClose), row), LimitTexts{});

    if (sell) {
        const int saleRow = rowOfCode(m_context.GridSaleStocks, code);
        if (saleRow <= 0) {
            m_context.platform.messages.show(QStringLiteral("您没有该股票，不能卖出！"), caption,
                                             MessageIcon::Information);
            return;
        }
        selectSaleRow(saleRow);
        setSaleCode(code);
        lbSaleName->setText(name);
        setLimitLabels(lbSaleZTJ, lbSaleDTJ, limits);
        EditSalePrice->setDecimals(PriceDecimals(code));
        EditSalePrice->setValue(price);
        EditSaleNumber->setFocus();
        return;
    }
    m_awaitingLookupQuote = false;
    setBuyCode(code);
    lbBuyName->setText(name);
    setLimitLabels(lbBuyZTJ, lbBuyDTJ, limits);
    EditBuyPrice->setDecimals(PriceDecimals(code));
    EditBuyPrice->setValue(price);
    EditBuyNumber->setFocus();
}

void TOrderEntry::btnRefreshBuyPriceClick()
{
    const QString code = EditBuyCode->text();
    if (code.isEmpty())
        return;
    const StringGrid* grid = &m_context.quotes.GridTemp;
    int row = rowOfCode(*grid, code);
    if (row <= 0) {
        grid = &m_context.quotes.GridHold;
        row = rowOfCode(*grid, code);
    }
    if (row > 0)
        EditBuyPrice->setValue(readDouble(grid->cell(col(QuoteColumn::Ask), row)));
}

void TOrderEntry::sbRefreshSalePriceClick()
{
    const StringGrid& hold = m_context.quotes.GridHold;
    const int row = rowOfCode(hold, EditSaleCode->text());
    if (row > 0)
        EditSalePrice->setValue(readDouble(hold.cell(col(QuoteColumn::Bid), row)));
}

bool TOrderEntry::confirmOrder(bool sell, const QString& code, const QString& name, double price,
                               int quantity)
{
    if (!m_context.share.Options.confirmOrders)
        return true;
    const ConfirmationTexts texts = OrderConfirmationTexts(sell, code, name, price, quantity);
    QWidget* pageShown = sell ? m_salePage : m_buyPage;
    TFormConfirm dialog(texts.stockLine, texts.priceLine, pageShown->window());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (dialog.cbDontConfirm->isChecked())
        switchConfirmationOff();
    return accepted;
}

void TOrderEntry::switchConfirmationOff()
{
    m_context.share.Options.confirmOrders = false;
    QString error;
    if (Result<IniFile> file = loadUserSettingsFile(m_context.userSettingsPath); !file) {
        error = file.error();
    } else {
        IniFile settings = std::move(file).value();
        settings.writeBool(QStringLiteral("User"), QStringLiteral("EntrustConfirm"), false);
        if (const Status saved = saveUserSettingsFile(settings); !saved)
            error = saved.error();
    }
    if (!error.isEmpty())
        m_context.platform.messages.show(QStringLiteral("无法保存设置：%1").arg(error), caption,
                                         MessageIcon::Warning);
}

void TOrderEntry::SubmitBuy()
{
    const TQuoteArea& quotes = m_context.quotes;
    const StringGrid& book =
        quotes.pageHQ->currentWidget() == quotes.tabHold ? quotes.GridBuySaleHold : quotes.GridBuySaleTemp;
    BuyCheckInput in;
    in.code = EditBuyCode->text();
    in.name = lbBuyName->text();
    in.quantityText = EditBuyNumber->text().trimmed();
    in.buyableText = lbBuyNumber->text();
    in.upperLimitText = lbBuyZTJ->text();
    in.lowerLimitText = lbBuyDTJ->text();
    in.price = EditBuyPrice->value();
    in.permittedKinds = m_context.share.UserProfile.PermittedKinds;
    in.bid1VolumeText = book.cell(col(BookColumn::Volume), bookBid1Row);
    in.ask1VolumeText = book.cell(col(BookColumn::Volume), bookAsk1Row);
    in.now = m_context.platform.clock.now();
    if (const std::optional<CheckFailure> failure = CheckBuyOrder(in)) {
        m_context.platform.messages.show(failure->message, caption, MessageIcon::Information);
        if (failure->focus == CheckFocus::CodeBox)
            EditBuyCode->setFocus();
        else if (failure->focus == CheckFocus::QuantityBox)
            EditBuyNumber->setFocus();
        else if (failure->focus == CheckFocus::PriceBox)
            EditBuyPrice->setFocus();
        return;
    }
    const int quantity = readInt(in.quantityText);
    if (!confirmOrder(false, in.code, in.name, in.price, quantity))
        return;

    OrderTicket ticket;
    ticket.side = OrderSide::Buy;
    ticket.code = in.code;
    ticket.name = in.name;
    ticket.priceText = ShortestDecimal(in.price);
    ticket.quantityText = in.quantityText;
    ticket.message = BuildOrderMessage(OrderKindBuy, in.code, in.name, ticket.priceText, in.quantityText);
    ticket.restoreText = lbBuyMoney->text();
    if (m_context.sender.SendOrder(ticket) != SendOutcome::Sent)
        return;

    const QString funds = FundsAfterBuyText(ticket.restoreText, in.code, quantity, in.price);
    m_context.GridMoney.setCell(1, 2, funds);
    SetBuyMoney(funds);
    btnBuy->setEnabled(false);
    EditBuyNumber->clear();
    setBusy(true);
}

void TOrderEntry::SubmitSale()
{
    const TQuoteArea& quotes = m_context.quotes;
    const QString code = EditSaleCode->text();
    SaleCheckInput in;
    in.code = code;
    in.quantityText = EditSaleNumber->text().trimmed();
    in.sellableText = lbSaleNumber->text();
    in.upperLimitText = lbSaleZTJ->text();
    in.lowerLimitText = lbSaleDTJ->text();
    in.price = EditSalePrice->value();
    if (const int holdRow = rowOfCode(quotes.GridHold, code); holdRow > 0)
        in.heldQuoteName = quotes.GridHold.cell(col(QuoteColumn::Name), holdRow);
    in.bid1VolumeText = quotes.GridBuySaleHold.cell(col(BookColumn::Volume), bookBid1Row);
    in.ask1VolumeText = quotes.GridBuySaleHold.cell(col(BookColumn::Volume), bookAsk1Row);
    in.now = m_context.platform.clock.now();
    if (const std::optional<CheckFailure> failure = CheckSaleOrder(in)) {
        m_context.platform.messages.show(failure->message, caption, MessageIcon::Information);
        if (failure->focus == CheckFocus::QuantityBox)
            EditSaleNumber->setFocus();
        else if (failure->focus == CheckFocus::PriceBox)
            EditSalePrice->setFocus();
        return;
    }
    const int quantity = readInt(in.quantityText);
    const QString name = lbSaleName->text();
    if (!confirmOrder(true, code, name, in.price, quantity))
        return;

    OrderTicket ticket;
    ticket.side = OrderSide::Sell;
    ticket.code = code;
    ticket.name = name;
    ticket.priceText = ShortestDecimal(in.price);
    ticket.quantityText = in.quantityText;
    ticket.message = BuildOrderMessage(OrderKindSell, code, name, ticket.priceText, in.quantityText);
    ticket.restoreText = lbSaleNumber->text();
    if (m_context.sender.SendOrder(ticket) != SendOutcome::Sent)
        return;

    const QString left = QString::number(readInt(in.sellableText) - quantity);
    lbSaleNumber->setText(left);
    const int row = rowOfCode(m_context.GridSaleStocks, code);
    m_context.GridSaleStocks.setCell(saleNumberColumn, row, left);
    EditSaleNumber->clear();
}

void TOrderEntry::orderDone(const OrderTicket& ticket, bool accepted)
{
    setBusy(false);
    if (pagesGone())
        return;
    btnBuy->setEnabled(true);
    if (accepted)
        return;
    if (ticket.side == OrderSide::Buy) {
        m_context.GridMoney.setCell(1, 2, ticket.restoreText);
        SetBuyMoney(ticket.restoreText);
    } else if (ticket.side == OrderSide::Sell) {
        m_context.GridSaleStocks.setCell(saleNumberColumn, rowOfCode(m_context.GridSaleStocks, ticket.code),
                                         ticket.restoreText);
        // Another stock chosen since keeps its own figure.
        if (EditSaleCode->text() == ticket.code)
            lbSaleNumber->setText(ticket.restoreText);
    }
}

void TOrderEntry::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TOrderEntry::PrefillOrder(bool sell, const QString& code, const QString& priceText,
                               const QString& quantityText)
{
    if (pagesGone())
        return;
    const double price = readDouble(priceText);
    if (sell) {
        ShowSalePage();
        const int row = rowOfCode(m_context.GridSaleStocks, code);
        if (row <= 0) {
            m_context.platform.messages.show(QStringLiteral("您没有该股票，不能卖出！"), caption,
                                             MessageIcon::Information);
            return;
        }
        selectSaleRow(row);
        EditSalePrice->setValue(price);
        EditSaleNumber->setText(quantityText);
        EditSaleNumber->setFocus();
        return;
    }
    ShowBuyPage();
    chooseBuyStock(code, directoryName(m_context.share.StockDirectory, code));
    m_keepPrefilledPrice = m_awaitingLookupQuote;
    EditBuyPrice->setDecimals(PriceDecimals(code));
    EditBuyPrice->setValue(price);
    EditBuyNumber->setText(quantityText);
    EditBuyNumber->setFocus();
}

void TOrderEntry::SetAdvertPicture(const QPixmap& picture)
{
    if (pagesGone())
        return;
    ImageBuy->setPixmap(picture);
    ImageSale->setPixmap(picture);
}

} // namespace morlix
