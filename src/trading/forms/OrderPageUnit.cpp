/*
 * Takes one order, a buy or a sell, from a stock code to a call of the panel's send function.
 * Typed input, a picked code, a clicked quote price and an alert's offer are written to m_ticket
 * first, and showTicket then copies the ticket to the widgets. Quotes reach the ticket through
 * takeQuoteFromGrids, after the one-shot poll of a looked-up stock or after the panel reports an
 * ended poll. The stock has to be set on the ticket before a lookup starts, because the poll
 * carries the ticket's generation and its reply is compared with it. Submit runs the checks, then
 * the confirmation, then sends.
 */
#include "trading/forms/OrderPageUnit.h"

#include "common/BackgroundJob.h"
#include "common/Formats.h"
#include "common/Platform.h"
#include "common/StringGrid.h"
#include "common/forms/StringGridTableModel.h"
#include "marketdata/HQThread.h"
#include "marketdata/QuoteRequest.h"
#include "marketdata/QuoteRowFacts.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "marketdata/forms/StockSearchGroupUnit.h"
#include "settings/QuoteServerChoice.h"
#include "settings/UserSettings.h"
#include "startup/SessionState.h"
#include "trading/Holdings.h"
#include "trading/OrderChecks.h"
#include "trading/OrderFigures.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"
#include "trading/forms/ConfirmUnit.h"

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
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace morlix {

namespace {

// The title of the page's message boxes, for plain notices as well as the question about replacing
// an order.
const QString caption = QStringLiteral("提示信息");
// Six whole digits, as many as the service reads; the limits, not the box, bound the price.
constexpr double highestPrice = 999999.999;

// The text format is fixed to plain because QLabel otherwise guesses, and could render a text that
// looks like markup. The palette is copied, changed and set back, since palette() gives read-only
// access.
QLabel* colouredLabel(QWidget* parent, Qt::GlobalColor color)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Hands the widget back with its own type, so that a control can be created, named and stored in
// one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A row can be chosen while the page is not on screen; in that case no focus is asked for.
void focusWhenVisible(QWidget* widget)
{
    if (widget->isVisible())
        widget->setFocus();
}

// The names the pages' controls have always had, so that tests and style sheets find them.
struct ControlNames
{
    const char* funds;
    const char* code;
    const char* codeList;
    const char* name;
    const char* upper;
    const char* lower;
    const char* price;
    const char* refresh;
    const char* amount;
    const char* quantity;
    const char* submit;
    const char* advert;
};
// Filled by position: the entries must follow the order of the fields in ControlNames. All are
// strings, so a swapped pair would still compile and put the names on the wrong controls.
constexpr ControlNames buyNames{"lbBuyMoney",  "EditBuyCode",   "lbBuyStock",   "lbBuyName",
                                "lbBuyZTJ",    "lbBuyDTJ",      "EditBuyPrice", "btnRefreshBuyPrice",
                                "lbBuyNumber", "EditBuyNumber", "btnBuy",       "ImageBuy"};
// The first entry is not used, as buildControls makes a funds label only for the buy page.
constexpr ControlNames saleNames{
    "",          "EditSaleCode",  "lbSaleStock",        "lbSaleName",   "lbSaleZTJ",
    "lbSaleDTJ", "EditSalePrice", "sbRefreshSalePrice", "lbSaleNumber", "EditSaleNumber",
    "btnSale",   "ImageSale"};

} // namespace

// m_ticket is initialised before the body runs, and the body depends on it: isSell() asks the
// ticket, and buildControls chooses names and layout by it. The controls must exist before the
// lookup and the connections that take them.
TOrderPage::TOrderPage(bool sell, OrderPageContext context, TStockSearch& directory, StringGrid* saleStocks,
                       QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_saleStocks(saleStocks), m_ticket(sell)
{
    setObjectName(sell ? QStringLiteral("Sale") : QStringLiteral("Buy"));
    buildControls();
    // Before the lookup connects its own: an edit first forgets the stock, then the lookup may pick.
    connect(m_code, &QLineEdit::textChanged, this, &TOrderPage::onCodeEdited);
    m_lookup = new TStockSearchGroup(m_code, directory, m_codeList, this);
    connect(m_lookup, &TStockSearchGroup::OnSelect, this, &TOrderPage::onCodePicked);
    // valueChanged also fires when code sets the price, so showTicket has to block it. textEdited,
    // used for the quantity below, fires for the user's edits only and needs no such guard.
    connect(m_price, &QDoubleSpinBox::valueChanged, this, &TOrderPage::TypePrice);
    connect(m_quantity, &QLineEdit::textEdited, this, &TOrderPage::TypeQuantity);
    connect(m_refreshPrice, &QToolButton::clicked, this, &TOrderPage::RefreshPrice);
    connect(m_submit, &QPushButton::clicked, this, &TOrderPage::Submit);
    m_price->installEventFilter(this);
    m_quantity->installEventFilter(this);
    m_advert->installEventFilter(this);
    showTicket();
}

// Polls are told to stop at the start of destruction, while the members are still whole;
// m_lookupPolls itself goes first among them afterwards.
TOrderPage::~TOrderPage()
{
    m_lookupPolls.cancelAll();
}

// Creates the controls before buildForm arranges them. m_funds stays null on the sell page, and
// m_saleView and m_saleModel stay null on the buy page, so code that uses them must know its side.
// The drop list is made last because Qt stacks a new child above its earlier siblings, and it has
// to cover the form.
void TOrderPage::buildControls()
{
    const ControlNames& names = isSell() ? saleNames : buyNames;
    if (!isSell())
        m_funds = named(colouredLabel(this, Qt::red), names.funds);
    m_code = named(new QLineEdit(this), names.code);
    m_name = named(colouredLabel(this, Qt::blue), names.name);
    m_upperLimit = named(colouredLabel(this, Qt::red), names.upper);
    m_lowerLimit = named(colouredLabel(this, Qt::darkGreen), names.lower);
    m_price = named(new QDoubleSpinBox(this), names.price);
    m_price->setDecimals(2);
    m_price->setSingleStep(0.01);
    m_price->setRange(0.0, highestPrice);
    m_refreshPrice = named(new QToolButton(this), names.refresh);
    m_refreshPrice->setAutoRaise(true);
    m_refreshPrice->setText(QStringLiteral("↻"));
    m_refreshPrice->setToolTip(QStringLiteral("刷新股票价格"));
    m_amount = named(plainLabel(QString(), this), names.amount);
    m_quantity = named(new QLineEdit(this), names.quantity);
    m_submit = named(new QPushButton(QStringLiteral("下单"), this), names.submit);
    m_advert = named(new QLabel(this), names.advert);
    m_advert->setCursor(Qt::PointingHandCursor);
    m_advert->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildForm());
    if (isSell()) {
        // The grid's first row becomes the header, so rows of the view and rows of the grid are
        // numbered differently. Convert with gridRow and modelRow whenever a row passes between
        // them.
        m_saleModel =
            new StringGridTableModel(*m_saleStocks, StringGridTableModel::HeaderRow::FromFirstRow, this);
        m_saleView = named(new QTableView(this), "GridSaleStocks");
        m_saleView->setModel(m_saleModel);
        m_saleView->verticalHeader()->hide();
        m_saleView->verticalHeader()->setDefaultSectionSize(20);
        m_saleView->horizontalHeader()->setDefaultSectionSize(65);
        m_saleView->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_saleView->setSelectionMode(QAbstractItemView::SingleSelection);
        m_saleView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Must come after setModel, which gives the view a new selection model; a connection made
        // earlier would listen to the old one. Clicks and selectSaleRow both arrive here. The
        // current index is invalid when no row is left selected, and then the ticket is kept.
        connect(m_saleView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid())
                        ChooseSaleRow(m_saleModel->gridRow(current.row()));
                });
        auto* right = new QVBoxLayout;
        right->addWidget(m_saleView, 1);
        right->addWidget(m_advert);
        layout->addLayout(right, 1);
    } else {
        layout->addWidget(m_advert, 1);
    }
    // The drop list floats over the page below the code box; the lookup places it when it shows it.
    m_codeList = named(new QListWidget(this), names.codeList);
}

// The controls were created as children of the page; adding them to this grid makes them children
// of the form.
QWidget* TOrderPage::buildForm()
{
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    // Adds one captioned row and moves the shared row counter on. Without the funds row everything
    // shifts up: the stock code is in row 1 on the buy page and in row 0 on the sell page. The
    // parameter caption hides the message title of the same name.
    const auto line = [&](const QString& caption, QWidget* field, QWidget* after = nullptr) {
        grid->addWidget(plainLabel(caption, form), row, 0);
        grid->addWidget(field, row, 1);
        if (after)
            grid->addWidget(after, row, 2, Qt::AlignLeft);
        ++row;
    };
    if (m_funds)
        line(QStringLiteral("可用资金："), m_funds);
    line(QStringLiteral("股票代码："), m_code, m_name);
    line(QStringLiteral("涨停价："), m_upperLimit);
    line(QStringLiteral("跌停价："), m_lowerLimit);
    line(isSell() ? QStringLiteral("卖出价格：") : QStringLiteral("买入价格："), m_price, m_refreshPrice);
    line(isSell() ? QStringLiteral("可卖数量：") : QStringLiteral("可买数量："), m_amount);
    line(isSell() ? QStringLiteral("卖出数量：") : QStringLiteral("买入数量："), m_quantity,
         plainLabel(QStringLiteral("股"), form));
    grid->addWidget(m_submit, row++, 1);
    // row now points below the button. That empty row takes the spare height and keeps the fields
    // together at the top.
    grid->setRowStretch(row, 1);
    return form;
}

// Copies the ticket to the widgets and never the other way. Call it after changing the ticket,
// since nothing else refreshes the derived texts: on the buy page, for instance, the buyable
// quantity depends on funds, price and code together.
void TOrderPage::showTicket()
{
    m_name->setText(m_ticket.name());
    m_upperLimit->setText(m_ticket.limitTexts().upper);
    m_lowerLimit->setText(m_ticket.limitTexts().lower);
    // A box that holds the ticket's price already is left alone: rewriting it while the user types
    // would put the cursor after the decimals it fills in ("10." becomes "10.00").
    if (m_price->decimals() != m_ticket.priceDecimals() || m_price->value() != m_ticket.price()) {
        // Without the blocker both calls below could emit valueChanged, and TypePrice would record
        // the page's own update as a typed price.
        const QSignalBlocker quiet(m_price);
        // Decimals go first because the box rounds a value to the decimals it has: with two, a
        // price of 1.234 would be stored as 1.23.
        m_price->setDecimals(m_ticket.priceDecimals());
        m_price->setValue(m_ticket.price());
    }
    // The same care as for the price: setting an equal text would move the cursor to the end while
    // the user edits in the middle.
    if (m_quantity->text() != m_ticket.quantityText())
        m_quantity->setText(m_ticket.quantityText());
    if (isSell()) {
        // A stock that is not in the sellable list has no number at all and is shown as 0.
        m_amount->setText(QString::number(m_ticket.sellable().value_or(0)));
    } else {
        m_funds->setText(m_fundsText);
        m_amount->setText(BuyableQuantityText(m_ticket.funds(), m_ticket.price(), m_ticket.code()));
    }
    m_submit->setEnabled(!m_orderInFlight);
}

// Writes the code without textChanged, so neither onCodeEdited, which would wipe the stock's name,
// nor the lookup reacts. Callers set the ticket's stock themselves.
void TOrderPage::setCodeText(const QString& code)
{
    const QSignalBlocker quiet(m_code);
    m_code->setText(code);
}

void TOrderPage::message(const QString& text)
{
    m_context.platform.messages.show(text, caption, MessageIcon::Information);
}

// Goes through textChanged on purpose, unlike setCodeText, so the page reacts as it does to
// typing.
void TOrderPage::TypeCode(const QString& text)
{
    m_code->setText(text);
}

void TOrderPage::TypePrice(double price)
{
    m_ticket.typePrice(price);
    showTicket();
}

void TOrderPage::TypeQuantity(const QString& text)
{
    m_ticket.setQuantityText(text);
    showTicket();
}

void TOrderPage::FocusCode()
{
    m_code->setFocus();
}

// Each edit drops the stock's name, which also ends its temporary polling until a stock is picked
// again. An alert's offer loses its forced confirmation here, because the order is now the user's
// own. On the sell page a code found in the list gets its sellable shares at once.
void TOrderPage::onCodeEdited(const QString& text)
{
    m_confirmOffer = false;
    m_ticket.setStock(text, QString());
    if (isSell())
        m_ticket.setSellable(sellableOf(text));
    showTicket();
}

// On the sell page the pick only selects the row, and ChooseSaleRow fills the ticket. On the buy
// page the ticket is filled here and a quote is fetched. A pick without a name stops before the
// fetch.
void TOrderPage::onCodePicked()
{
    // Directory names are padded to eight bytes; the padding is no part of the name.
    const QString code = m_lookup->Code();
    const QString name = m_lookup->Name().trimmed();
    // Typing goes on in the code box until the user chose: a single match of a few typed characters
    // must not send the next ones into the price.
    const bool chosen = m_lookup->PickedFromList() || m_code->text() == code;
    if (isSell()) {
        if (const int row = saleRowOf(code); row > 0) {
            selectSaleRow(row);
            if (chosen)
                m_price->setFocus();
            else
                m_code->setFocus();
        }
        return;
    }
    setCodeText(code);
    m_ticket.setStock(code, name);
    showTicket();
    if (name.isEmpty())
        return;
    lookUpQuote();
    if (chosen)
        m_price->setFocus();
}

// Needs the picked stock on the ticket already: both the codes to poll and the generation are read
// from it. The reply is connected before the poll starts, so that it cannot be missed.
void TOrderPage::lookUpQuote()
{
    auto poll = std::make_unique<THQThread>(LookupListId, JoinQuoteCodes(TemporaryQuoteCodes()), 1,
                                            m_context.share.quoteServer, m_ticket.generation());
    BackgroundJob::deliverTo(poll.get(), &THQThread::QuotesFetched, this, &TOrderPage::LookupQuoteFetched);
    m_lookupPolls.start(std::move(poll));
    m_context.quotes.ShowTemporaryQuotes();
}

// The quote goes to the quote area first and is then read back from there, so this order must
// stay. After a failed poll the ticket goes on waiting, and QuotesArrived can still serve it
// later.
void TOrderPage::LookupQuoteFetched(const QuotePollResult& result)
{
    // The poll carries the generation it was asked for: a reply for a stock chosen before is dropped
    // whole, so neither the temporary grid nor the ticket sees it.
    if (!result.ok || result.serial != m_ticket.generation())
        return;
    m_context.quotes.ShowLookedUpQuote(result);
    takeQuoteFromGrids();
}

// The name is the sign of a picked stock: a code still being typed has none and is not polled.
QStringList TOrderPage::TemporaryQuoteCodes() const
{
    if (isSell() || m_ticket.code().isEmpty() || m_ticket.name().isEmpty())
        return {};
    return {QString(), m_ticket.code()};
}

// Once the ticket has its quote, later polls no longer touch it.
void TOrderPage::QuotesArrived()
{
    if (!m_ticket.quoteArrived())
        takeQuoteFromGrids();
}

void TOrderPage::takeQuoteFromGrids()
{
    // Only a known stock takes a quote: on the sell page one found in the sellable list, even with
    // 0 shares, on the buy page one with a name.
    if (m_ticket.code().isEmpty() || (isSell() ? !m_ticket.sellable() : m_ticket.name().isEmpty()))
        return;
    const TQuoteArea& quotes = m_context.quotes;
    const std::optional<QuoteRowFacts> row =
        isSell() ? quotes.HeldQuoteOf(m_ticket.code()) : quotes.QuoteOf(m_ticket.code());
    // The row was looked up by the ticket's present code, so the present generation is the right
    // one to pass. Widgets are redrawn only if the ticket took the quote; callers with other
    // changes call showTicket themselves.
    if (row && m_ticket.applyQuote(m_ticket.generation(), *row, UnlimitedTexts()))
        showTicket();
}

void TOrderPage::RefreshPrice()
{
    const TQuoteArea& quotes = m_context.quotes;
    const std::optional<QuoteRowFacts> row =
        isSell() ? quotes.HeldQuoteOf(m_ticket.code()) : quotes.QuoteOf(m_ticket.code());
    if (!row)
        return;
    // A sale takes the bid and a purchase the ask. With a bid of 10.00 and an ask of 10.01 the
    // sell page gets 10.00 and the buy page 10.01, handled as if typed.
    TypePrice(isSell() ? row->bid : row->ask);
}

// The text is kept for display as it came, while the number read from it goes to the ticket for
// the buyable quantity.
void TOrderPage::SetFunds(const QString& fundsText)
{
    m_fundsText = fundsText;
    m_ticket.setFunds(readDouble(fundsText));
    showTicket();
}

// Row 0 is the header, so callers treat a result of 0 or less as not held. The buy page has no
// list and gets -1.
int TOrderPage::saleRowOf(const QString& code) const
{
    return m_saleStocks ? rowOfCode(*m_saleStocks, code) : -1;
}

// No value means the stock is not in the list, which differs from a listed stock with 0 shares:
// only the first keeps takeQuoteFromGrids from taking a quote.
std::optional<qint64> TOrderPage::sellableOf(const QString& code) const
{
    const int row = saleRowOf(code);
    if (row <= 0)
        return std::nullopt;
    return readInt64(m_saleStocks->cell(col(SaleColumn::Sellable), row));
}

void TOrderPage::SaleStocksChanged()
{
    if (!isSell() || m_ticket.code().isEmpty())
        return;
    m_ticket.setSellable(sellableOf(m_ticket.code()));
    showTicket();
}

// Selecting a row makes the view report a new current row, which calls ChooseSaleRow. A row that
// is current already would report nothing, so it is chosen directly; otherwise picking the same
// stock again would not refill the ticket.
void TOrderPage::selectSaleRow(int row)
{
    const int modelRow = m_saleModel->modelRow(row);
    QItemSelectionModel* selection = m_saleView->selectionModel();
    if (selection->currentIndex().isValid() && selection->currentIndex().row() == modelRow)
        ChooseSaleRow(row);
    else
        m_saleView->selectRow(modelRow);
}

void TOrderPage::ChooseSaleRow(int row)
{
    if (!isSell() || row < 1 || row >= m_saleStocks->rowCount())
        return;
    const QString code = m_saleStocks->cell(col(SaleColumn::Code), row);
    m_confirmOffer = false;
    setCodeText(code);
    m_ticket.setStock(code, m_saleStocks->cell(col(SaleColumn::Name), row));
    // Has to precede takeQuoteFromGrids, which skips a sell ticket without sellable shares.
    m_ticket.setSellable(sellableOf(code));
    takeQuoteFromGrids();
    showTicket();
    if (m_context.quotes.ShowHeldStock(code))
        focusWhenVisible(m_price);
}

// On the sell page the row is selected first, which fills the ticket from the list, and the
// clicked price is laid over it afterwards. A stock that is not held leaves the ticket as it was.
// No lookup poll is started, since the row brings the quote along.
void TOrderPage::FillFromQuote(const QuoteRowFacts& stock, double price)
{
    if (isSell()) {
        const int row = saleRowOf(stock.code);
        if (row <= 0) {
            message(QStringLiteral("您没有该股票，不能卖出！"));
            return;
        }
        selectSaleRow(row);
    }
    m_confirmOffer = false;
    setCodeText(stock.code);
    m_ticket.fillFromQuote(stock, price, LimitTexts{});
    if (isSell())
        m_ticket.setSellable(sellableOf(stock.code));
    showTicket();
    m_quantity->setFocus();
}

// A blank ticket is replaced without asking. The five texts go into one arg call, so a percent
// sign in a stock name is not taken for a placeholder.
bool TOrderPage::takeOffer(const QString& code, const QString& name)
{
    if (m_ticket.isBlank())
        return true;
    const QString side = isSell() ? QStringLiteral("卖出") : QStringLiteral("买入");
    const QString question = QStringLiteral("要用提醒的委托（%1 %2 %3）替换正在填写的委托（%4 %5）吗？")
                                 .arg(side, code, name, m_ticket.code(), m_ticket.name());
    return m_context.platform.messages.show(question, caption, MessageIcon::Question,
                                            MessageButtons::YesNo) == MessageAnswer::Yes;
}

// The order of steps matters: choosing the stock comes first, because ChooseSaleRow clears
// m_confirmOffer, and the offer's price, quantity and forced confirmation are set after it.
void TOrderPage::Prefill(const QString& code, const QString& name, double price, const QString& quantityText)
{
    if (isSell() && saleRowOf(code) <= 0) {
        message(QStringLiteral("您没有该股票，不能卖出！"));
        return;
    }
    if (!takeOffer(code, name))
        return;
    if (isSell()) {
        selectSaleRow(saleRowOf(code));
    } else {
        setCodeText(code);
        m_ticket.setStock(code, name);
        if (!name.isEmpty())
            lookUpQuote();
    }
    m_ticket.typePrice(price);
    m_ticket.setQuantityText(quantityText);
    m_confirmOffer = true;
    // Uses a quote that is in the grids already; for a buy the poll started above can bring it
    // later.
    takeQuoteFromGrids();
    showTicket();
    m_quantity->setFocus();
}

// The flag is stored as well as applied, because showTicket sets the button from it on every
// redraw.
void TOrderPage::SetOrderInFlight(bool inFlight)
{
    m_orderInFlight = inFlight;
    m_submit->setEnabled(!inFlight);
}

void TOrderPage::SetAdvertPicture(const QPixmap& picture)
{
    m_advert->setPixmap(picture);
}

// Skips the dialog only when the setting is off and the order did not come from an offer. The
// checkbox is read whichever way the dialog was closed, so a declined order can switch
// confirmation off too.
bool TOrderPage::confirmOrder(double price, qint64 quantity)
{
    if (!m_confirmOffer && !m_context.share.options.confirmOrders)
        return true;
    const ConfirmationTexts texts =
        OrderConfirmationTexts(isSell(), m_ticket.code(), m_ticket.name(), price, quantity);
    TFormConfirm dialog(texts.stockLine, texts.priceLine, window());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (dialog.cbDontConfirm->isChecked())
        switchConfirmationOff();
    return accepted;
}

// The option is cleared before the file is touched, so a failed load or save brings a warning but
// confirmation stays off for now. The file is loaded afresh and only one key is changed, which
// keeps the other settings in it.
void TOrderPage::switchConfirmationOff()
{
    m_context.share.options.confirmOrders = false;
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

// Collects the facts at the moment of submitting. Without a quote row the two volume texts keep
// their defaults.
BuyCheckInput TOrderPage::buyCheckInput() const
{
    BuyCheckInput in;
    in.code = m_ticket.code();
    in.name = m_ticket.name();
    in.quantityText = m_ticket.quantityText();
    in.buyable = m_ticket.buyable();
    in.quoteArrived = m_ticket.quoteArrived();
    in.limits = m_ticket.limits();
    in.price = m_ticket.price();
    in.permittedKinds = m_context.share.session.profile().PermittedKinds;
    if (const std::optional<QuoteRowFacts> row = m_context.quotes.QuoteOf(m_ticket.code())) {
        in.bid1VolumeText = row->bid1VolumeText;
        in.ask1VolumeText = row->ask1VolumeText;
    }
    in.now = m_context.platform.clock.now();
    return in;
}

// Asks two sources: the held quote gives the name, the general quote the volumes. Either may be
// missing, and its fields then keep their defaults. A stock outside the list counts as 0 sellable
// shares.
SaleCheckInput TOrderPage::saleCheckInput() const
{
    const TQuoteArea& quotes = m_context.quotes;
    SaleCheckInput in;
    in.code = m_ticket.code();
    in.held = saleRowOf(m_ticket.code()) > 0;
    in.quoteArrived = m_ticket.quoteArrived();
    in.quantityText = m_ticket.quantityText();
    in.sellable = m_ticket.sellable().value_or(0);
    in.limits = m_ticket.limits();
    in.price = m_ticket.price();
    if (const std::optional<QuoteRowFacts> held = quotes.HeldQuoteOf(m_ticket.code()))
        in.heldQuoteName = held->name;
    if (const std::optional<QuoteRowFacts> row = quotes.QuoteOf(m_ticket.code())) {
        in.bid1VolumeText = row->bid1VolumeText;
        in.ask1VolumeText = row->ask1VolumeText;
    }
    in.now = m_context.platform.clock.now();
    return in;
}

// A failed check shows its message and moves the focus to the box it names, if it names one. A
// declined confirmation or a refused send leaves the ticket as it is, so the user can try again.
void TOrderPage::Submit()
{
    const std::optional<CheckFailure> failure =
        isSell() ? CheckSaleOrder(saleCheckInput()) : CheckBuyOrder(buyCheckInput());
    if (failure) {
        message(failure->message);
        if (failure->focus == CheckFocus::CodeBox)
            m_code->setFocus();
        else if (failure->focus == CheckFocus::QuantityBox)
            m_quantity->setFocus();
        else if (failure->focus == CheckFocus::PriceBox)
            m_price->setFocus();
        return;
    }
    const qint64 quantity = m_ticket.quantity();
    const double price = m_ticket.price();
    if (!confirmOrder(price, quantity))
        return;

    OrderTicket order;
    order.side = isSell() ? OrderSide::Sell : OrderSide::Buy;
    order.code = m_ticket.code();
    order.name = m_ticket.name();
    order.priceText = ShortestDecimal(price);
    order.quantityText = m_ticket.normalizedQuantity();
    // The message is built from the order's own texts, so both carry the same price and quantity.
    order.message = BuildOrderMessage(isSell() ? OrderKindSell : OrderKindBuy, order.code, order.name,
                                      order.priceText, order.quantityText);
    // Each side takes from one figure only. A sale of 200 shares passes 0.0 funds and 200 shares;
    // a purchase of 200 passes the amount from BuyAmountTaken and 0 shares.
    const double fundsTaken = isSell() ? 0.0 : BuyAmountTaken(order.code, quantity, price);
    if (!m_context.send(order, fundsTaken, isSell() ? quantity : 0))
        return;
    // Reached only after sending: an offer that was declined or not sent is still confirmed on the
    // next try. The quantity is emptied, while stock and price stay for a further order.
    m_confirmOffer = false;
    m_ticket.setQuantityText(QString());
    showTicket();
}

// Watches the price box, the quantity box and the advertisement. Enter in the price box moves on
// to the quantity, and there it submits; both return true so that the box does not handle the key
// as well. Key_Enter is the keypad's key. A release on the advertisement emits the signal and then
// goes on to the base class.
bool TOrderPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_price) {
                m_quantity->setFocus();
                return true;
            }
            if (watched == m_quantity) {
                // Enter follows the button: while a buy is out it waits for the answer.
                if (m_submit->isEnabled())
                    Submit();
                return true;
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease && watched == m_advert) {
        Q_EMIT advertClicked();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace morlix
