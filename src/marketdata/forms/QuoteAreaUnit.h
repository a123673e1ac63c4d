#pragma once

#include "common/StringGrid.h"
#include "marketdata/HQThread.h"
#include "marketdata/QuotePollStatus.h"
#include "marketdata/QuoteRowFacts.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QTabWidget;
class QTableView;

namespace morlix {

class Clock;
class QuoteGridDelegate;
class QuoteServerChoice;
class StockChartView;

// The quote area: the pager pageHQ with three pages, each a quote grid and its five-level book to
// the right (the tabSelect page is kept but its tab hidden), and a status line that tells when the
// last good poll of the held stocks ended and from which quote server. Selecting a quote row shows
// its book. The trading panel embeds it; polls write into its grids. The pages other than tabHold
// get their views when they first become the current page, so the area shows sooner; until then
// their grids fill as usual and their view pointers are null.
class TQuoteArea final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuoteArea)

public:
    // `clock` must outlive the area.
    explicit TQuoteArea(const Clock& clock, QWidget* parent = nullptr);
    ~TQuoteArea() override;

    StringGrid GridHold;
    StringGrid GridBuySaleHold;
    StringGrid GridSelect;
    StringGrid GridBuySaleSelect;
    StringGrid GridTemp;
    StringGrid GridBuySaleTemp;

    QTabWidget* pageHQ;
    QWidget* tabHold;
    QWidget* tabSelect;
    QWidget* tabTemp;
    QTableView* viewHold = nullptr;
    QTableView* viewBuySaleHold = nullptr;
    QTableView* viewSelect = nullptr;
    QTableView* viewBuySaleSelect = nullptr;
    QTableView* viewTemp = nullptr;
    QTableView* viewBuySaleTemp = nullptr;
    QLabel* lbQuoteStatus;

    // Polls the held stocks (list 0) into GridHold from `servers`, whose entries `serverNames` names
    // in list order. `servers` must outlive the area.
    void StartHoldPolling(THQThreadCtrl::CodeSource codes, QuoteServerChoice& servers,
                          QStringList serverNames, qint64 intervalMs);
    // Null until StartHoldPolling.
    THQThreadCtrl* HoldPolling() const { return m_holdPolling.get(); }
    // Greys the held stocks' rows once their last good poll is too old; a timer calls it every second.
    void RefreshStaleness();

    // Gives `tab`'s page its views if it has none yet; a page becoming current does this itself.
    void ensurePageViews(QWidget* tab);
    // The chart beside `tab`'s book: made when a row of the page is first selected, null until then.
    StockChartView* chartOf(const QWidget* tab) const;

    // What the order pages ask of the quotes.
    // The quote row of `code`: from the held stocks' grid first, then the temporary and the chosen
    // stocks' grids; none when no grid lists it.
    std::optional<QuoteRowFacts> QuoteOf(const QString& code) const;
    // The held stocks' row of `code` only.
    std::optional<QuoteRowFacts> HeldQuoteOf(const QString& code) const;
    // Shows the held stock `code` and its book; false when the held stocks' grid does not list it.
    bool ShowHeldStock(const QString& code);
    // Shows the temporary page, where a looked-up stock's quote arrives.
    void ShowTemporaryQuotes();
    // Puts a looked-up stock's quote into the temporary grid and shows its book.
    void ShowLookedUpQuote(const QuotePollResult& result);

Q_SIGNALS:
    // Relayed from the polls, after their rows are in the grid.
    void WM_QUOTES_DONE(int listId);
    // A page got its quote view and its book view.
    void pageViewsMade(QTableView* quoteView, QTableView* bookView);
    // A page got its chart.
    void chartMade(morlix::StockChartView* chart);
    // The mouse was released over a clickable price: the quote row of its stock, the price and
    // whether it is a bid (the quote's 买入价 or one of the book's bid levels).
    void PriceClicked(const morlix::QuoteRowFacts& stock, const QString& priceText, bool bid);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageParts
    {
        QWidget* page;
        StringGrid* quotes;
        StringGrid* book;
        QTableView** quoteView;
        QTableView** bookView;
    };
    QWidget* addPage(const QString& caption, StringGrid& quotes, StringGrid& book, QTableView*& quoteView,
                     QTableView*& bookView);
    void makePageViews(const PageParts& parts);
    void priceReleased(const PageParts& parts, bool book, const QPoint& position);
    void holdPollEnded(bool ok, int serverIndex, const QString& serverUrl);
    struct ChartParts
    {
        QWidget* page;
        const StringGrid* quotes;
        StockChartView* chart;
    };
    void showChart(QWidget* page, const StringGrid& quotes, int row);
    void followShownRow(const ChartParts& parts);
    QString serverName(int index, const QString& url) const;

    const Clock& m_clock;
    QuotePollStatus m_holdStatus;
    QuoteGridDelegate* m_holdDelegate = nullptr;
    QStringList m_serverNames;
    QuoteServerChoice* m_servers = nullptr;
    qint64 m_intervalMs = 0;
    QTimer m_staleTimer;
    std::unique_ptr<THQThreadCtrl> m_holdPolling;
    // Pages still without views.
    std::vector<PageParts> m_pagesWithoutViews;
    // Pages with views, for the price clicks.
    std::vector<PageParts> m_pagesWithViews;
    // Pages with their charts.
    std::vector<ChartParts> m_charts;
};

} // namespace morlix
