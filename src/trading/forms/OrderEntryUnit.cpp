/*
 * Ties the buy and sell pages to the funds and holdings grids, the quote area and the order
 * sender. A page's order arrives in send, which registers what it takes in m_pending, passes it on
 * and lowers the displayed funds or sellable shares at once. orderDone later settles that entry
 * and puts the amount back if the order failed. FundsRefreshed and SaleStocksRefreshed lower newly
 * fetched figures again by what is still pending. The pages can be gone before this object, hence
 * the pagesGone checks.
 */
#include "trading/forms/OrderEntryUnit.h"

#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/Platform.h"
#include "common/StringGrid.h"
#include "marketdata/QuoteRowFacts.h"
#include "marketdata/StockSearchUnit.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "trading/Holdings.h"
#include "trading/OrderMessage.h"
#include "trading/OrderSender.h"
#include "trading/forms/OrderPageUnit.h"

#include <QApplication>

#include <cmath>

namespace morlix {

namespace {

const QString pageBuy = QStringLiteral("Buy");
const QString pageSale = QStringLiteral("Sale");
constexpr int pickableEntryBytes = 17; // the lookup picks only entries longer than 16 bytes

// The name of a code as the code box's lookup would pick it; empty when the directory lacks it.
QString directoryName(TStockSearch& directory, const QString& code)
{
    const QByteArray codeBytes = toGbk(code);
    if (codeBytes.size() != 6)
        return {};
    directory.Search(codeBytes);
    for (const QByteArray& entry : directory.Results()) {
        // The code sits at byte 0 and the name in the 8 bytes from byte 9, so 9 + 8 = 17 bytes is
        // the shortest entry with a full name field.
        if (entry.startsWith(codeBytes) && entry.size() >= pickableEntryBytes)
            return fromGbk(entry.mid(9, 8)).trimmed();
    }
    return {};
}

} // namespace

TOrderEntry::TOrderEntry(OrderEntryContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context))
{
    OrderPageContext pageContext{
        m_context.platform, m_context.share, m_context.userSettingsPath, m_context.quotes,
        [this](OrderTicket& order, double funds, qint64 shares) { return send(order, funds, shares); }};
    m_buyPage = new TOrderPage(false, pageContext, m_context.share.stockDirectory, nullptr);
    m_salePage = new TOrderPage(true, pageContext, SaleDirectory, &m_context.GridSaleStocks);
    for (TOrderPage* page : {m_buyPage.data(), m_salePage.data()})
        connect(page, &TOrderPage::advertClicked, this, &TOrderEntry::advertClicked);
    connect(&m_context.sender, &OrderSender::orderDone, this, &TOrderEntry::orderDone);
    connect(&m_context.quotes, &TQuoteArea::PriceClicked, this, &TOrderEntry::FillOrderFromQuote);
    m_buyPage->SetFunds(m_context.GridMoney.cell(1, 2));
    RebuildSaleLookup();
}

TOrderEntry::~TOrderEntry()
{
    // The override cursor belongs to the application, so a wait still in progress would outlast
    // this object if it were not ended here.
    setBusy(false);
    // Pages that no notebook took are still ours.
    if (m_buyPage && !m_buyPage->parent())
        delete m_buyPage;
    if (m_salePage && !m_salePage->parent())
        delete m_salePage;
}

TOrderPage* TOrderEntry::BuyPage() const
{
    return m_buyPage;
}

TOrderPage* TOrderEntry::SalePage() const
{
    return m_salePage;
}

void TOrderEntry::ShowBuyPage(const QString& code)
{
    if (pagesGone())
        return;
    m_context.showPage(pageBuy);
    m_buyPage->SetFunds(m_context.GridMoney.cell(1, 2));
    m_buyPage->FocusCode();
    if (!code.isEmpty())
        m_buyPage->TypeCode(code);
}

void TOrderEntry::ShowSalePage()
{
    if (pagesGone())
        return;
    StringGrid& sale = m_context.GridSaleStocks;
    const StringGrid& stock = m_context.GridStock;
    // The holdings are copied only when the row counts differ; otherwise the sell grid keeps its
    // figures, including reductions for orders already sent.
    if (sale.rowCount() != stock.rowCount()) {
        GridUpdateBatch batch(sale);
        sale.setRowCount(std::max(stock.rowCount(), 1));
        for (int row = 1; row < stock.rowCount(); ++row) {
            const QString code = stock.cell(0, row);
            const std::optional<QuoteRowFacts> held = m_context.quotes.HeldQuoteOf(code);
            sale.setRowTexts(row,
                             {code, held ? held->name : QString(), stock.cell(3, row), stock.cell(4, row)});
        }
        m_salePage->SaleStocksChanged();
    }
    m_context.showPage(pageSale);
    m_salePage->FocusCode();
}

void TOrderEntry::RebuildSaleLookup()
{
    const StringGrid& sale = m_context.GridSaleStocks;
    QList<QByteArray> entries;
    for (int row = 1; row < sale.rowCount(); ++row) {
        const QString code = sale.cell(col(SaleColumn::Code), row);
        if (code.isEmpty())
            continue;
        // The code is padded to 9 bytes so that the name starts where the lookup expects it, and
        // the whole to 17 so that a holding with a short or empty name can still be picked.
        QByteArray entry = toGbk(code).leftJustified(9, ' ') + toGbk(sale.cell(col(SaleColumn::Name), row));
        entries.append(entry.leftJustified(pickableEntryBytes, ' '));
    }
    SaleDirectory.setItems(entries);
}

void TOrderEntry::FundsRefreshed(quint64 asked)
{
    // With 10000 in the cell and 2500 still pending, 7500 is shown; with nothing pending the
    // cell's text goes to the page unchanged. The result is written back to the cell, so this must
    // run once per fetched figure.
    const double stillTaken = m_pending.fundsRefreshed(asked);
    if (stillTaken != 0.0)
        showFunds(readDouble(m_context.GridMoney.cell(1, 2)) - stillTaken);
    else if (!pagesGone())
        m_buyPage->SetFunds(m_context.GridMoney.cell(1, 2));
}

void TOrderEntry::SaleStocksRefreshed(quint64 asked)
{
    m_pending.sharesRefreshed(asked);
    StringGrid& sale = m_context.GridSaleStocks;
    for (int row = 1; row < sale.rowCount(); ++row) {
        const QString code = sale.cell(col(SaleColumn::Code), row);
        // Deducted in place: 1000 sellable with 300 pending becomes 700, and a second call without
        // new figures would deduct again.
        if (const qint64 taken = m_pending.sharesTaken(code); taken != 0)
            sale.setCell(col(SaleColumn::Sellable), row,
                         QString::number(readInt64(sale.cell(col(SaleColumn::Sellable), row)) - taken));
    }
    if (!pagesGone())
        m_salePage->SaleStocksChanged();
}

// Writes the grid cell and the buy page together, because later sums read the balance back from
// the cell.
void TOrderEntry::showFunds(double funds)
{
    // Amounts carry at most seven decimals (a warrant's price times its fee rate); beyond that a
    // difference holds only binary noise ("593.179999999935" for 593.18).
    const QString text = ShortestDecimal(std::round(funds * 1e7) / 1e7);
    m_context.GridMoney.setCell(1, 2, text);
    if (!pagesGone())
        m_buyPage->SetFunds(text);
}

// The share count is signed: negative when a sell order goes out, positive when a failed one is
// returned. A code that is not in the grid changes no figure.
void TOrderEntry::addSellable(const QString& code, qint64 shares)
{
    StringGrid& sale = m_context.GridSaleStocks;
    const int row = rowOfCode(sale, code);
    if (row > 0)
        sale.setCell(col(SaleColumn::Sellable), row,
                     QString::number(readInt64(sale.cell(col(SaleColumn::Sellable), row)) + shares));
    if (!pagesGone())
        m_salePage->SaleStocksChanged();
}

QStringList TOrderEntry::TemporaryQuoteCodes() const
{
    return pagesGone() ? QStringList() : m_buyPage->TemporaryQuoteCodes();
}

void TOrderEntry::QuotesDone(int /*listId*/)
{
    if (pagesGone())
        return;
    m_buyPage->QuotesArrived();
    m_salePage->QuotesArrived();
}

// Returns true only when the sender reports the order as sent. The figures drop before the answer
// is known: a buy taking 2500 turns 10000 into 7500 and marks the buy page as in flight, while a
// sell lowers only the sellable shares.
bool TOrderEntry::send(OrderTicket& order, double fundsTaken, qint64 sharesTaken)
{
    const bool sell = order.side == OrderSide::Sell;
    // Registered before the request goes, so that its answer always finds it; dropped when nothing went.
    order.pendingId = m_pending.add(sell, order.code, {fundsTaken, sharesTaken});
    if (m_context.sender.SendOrder(order) != SendOutcome::Sent) {
        m_pending.finish(order.pendingId);
        return false;
    }
    if (sell) {
        addSellable(order.code, -sharesTaken);
        return true;
    }
    showFunds(readDouble(m_context.GridMoney.cell(1, 2)) - fundsTaken);
    if (!pagesGone())
        m_buyPage->SetOrderInFlight(true);
    setBusy(true);
    return true;
}

void TOrderEntry::orderDone(const OrderTicket& order, OrderOutcome outcome)
{
    setBusy(false);
    const PendingOrders::Taken taken = m_pending.finish(order.pendingId);
    if (!pagesGone())
        m_buyPage->SetOrderInFlight(false);
    // The order may or may not stand, so nothing is put back here and figuresInDoubt is emitted
    // instead.
    if (outcome == OrderOutcome::Unknown) {
        Q_EMIT figuresInDoubt();
        return;
    }
    if (outcome == OrderOutcome::Accepted || order.side == OrderSide::Cancel)
        return;
    if (order.side == OrderSide::Buy && taken.funds != 0.0)
        showFunds(readDouble(m_context.GridMoney.cell(1, 2)) + taken.funds);
    else if (order.side == OrderSide::Sell && taken.shares != 0)
        addSellable(order.code, taken.shares);
}

// Qt stacks override cursors, so each set needs exactly one restore. Ignoring a repeated state
// keeps them paired, even when orderDone reports a sell, which never set the busy state.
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

void TOrderEntry::FillOrderFromQuote(const QuoteRowFacts& stock, const QString& priceText, bool bid)
{
    if (pagesGone())
        return;
    const QString page = m_context.currentPage();
    // An order page that is already open stays, whichever side was clicked; from another page a
    // bid opens the buy page and anything else the sell page.
    if (page != pageBuy && page != pageSale) {
        if (bid)
            ShowBuyPage();
        else
            ShowSalePage();
    }
    // Read again because the calls above may have switched the page.
    const QString shown = m_context.currentPage();
    if (shown == pageBuy)
        m_buyPage->FillFromQuote(stock, readDouble(priceText));
    else if (shown == pageSale)
        m_salePage->FillFromQuote(stock, readDouble(priceText));
}

void TOrderEntry::PrefillOrder(bool sell, const QString& code, const QString& priceText,
                               const QString& quantityText)
{
    if (pagesGone())
        return;
    if (sell) {
        // Opened first, since ShowSalePage may refill the sell grid from which the name is then
        // read.
        ShowSalePage();
        const StringGrid& sale = m_context.GridSaleStocks;
        m_salePage->Prefill(code, sale.cell(col(SaleColumn::Name), rowOfCode(sale, code)),
                            readDouble(priceText), quantityText);
        return;
    }
    ShowBuyPage();
    m_buyPage->Prefill(code, directoryName(m_context.share.stockDirectory, code), readDouble(priceText),
                       quantityText);
}

void TOrderEntry::SetAdvertPicture(const QPixmap& picture)
{
    if (pagesGone())
        return;
    m_buyPage->SetAdvertPicture(picture);
    m_salePage->SetAdvertPicture(picture);
}

} // namespace morlix
