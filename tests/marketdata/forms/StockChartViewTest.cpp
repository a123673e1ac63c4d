/*
 * Drives the stock chart with a local HTTP server and a hand-set clock, once inside the quote area
 * and once on its own. The fixture serves a quote record, starts polling and counts finished
 * polls; its tests then click a row, wait for the chart's feed to reach a state and read the
 * figures text. The last test feeds 200 daily bars straight to a chart view and checks scrolling,
 * zooming and the crosshair. Replies arrive asynchronously, so a test waits with waitUntil before
 * it looks at their effect.
 */
#include "marketdata/forms/StockChartView.h"

#include "FakeClock.h"
#include "GuiApplication.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/forms/QuoteAreaUnit.h"
#include "settings/QuoteServerChoice.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;

// Milliseconds between two quote polls; nextPoll moves the clock by exactly this much.
constexpr qint64 interval = 6000;

QByteArray quoteRecord()
{
    // The eleven leading items are followed by twenty made by putting a 1 before the slot number:
    // slot 1 gives 11, slot 20 gives 120. The differing values make a mixed-up slot visible.
    QByteArray text = "600000,N,0,11.00,0,10.99,11.01,100,100,10.50,10.00";
    for (int slot = 1; slot <= 20; ++slot)
        text += ",1" + QByteArray::number(slot);
    return text + ';';
}

// The head holds code, day and previous close; each bar holds time, price, average and volume in
// shares.
const QByteArray minuteReply = "600000,20261216,10.50;0930,10.52,10.515,12300;0931,10.55,10.530,800;"
                               "1300,10.40,10.500,900";

// `days` daily bars of 600000, one a calendar day from 2026-01-01.
QByteArray dayReply(int days)
{
    // The head announces the number of bars, which has to agree with the bars that follow or the
    // reply is refused.
    QByteArray text = "600000," + QByteArray::number(days);
    for (int i = 0; i < days; ++i) {
        // Bar i falls i days after 1 January and has a volume of 1000 + 100 * i. For 200 bars the
        // last is i = 199: 2026-07-19 with 20900 shares, shown as 209 hands.
        const QByteArray date = QDate(2026, 1, 1).addDays(i).toString(QStringLiteral("yyyyMMdd")).toLatin1();
        text += ';' + date + ",10.00,10.50,9.50,10.20," + QByteArray::number(1000 + i * 100);
    }
    return text;
}

// Quote polls and chart requests go to the same server, so the path is what tells them apart.
int chartRequests(const TestHttpServer& server)
{
    int count = 0;
    for (const QByteArray& request : server.requests())
        count += request.contains("/chart.dll?") ? 1 : 0;
    return count;
}

void moveMouse(QWidget& widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

void turnWheel(QWidget& widget, int delta)
{
    // The wheel turns over the middle of the widget. Qt counts in eighths of a degree, so 120 is
    // one notch of a common mouse.
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent wheel(at, widget.mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

struct ChartAreaFixture : ::testing::Test
{
    ChartAreaFixture()
    {
        guiApplication();
        // The same day as the minute reply, within the morning session.
        clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        server.setRoute("/hq/BinStock.dll", Route::ok(quoteRecord()));
        servers.reset({server.url(QStringLiteral("/hq/"))}, 0);
    }

    void startPolling()
    {
        // Connected before polling starts, so that the first finished poll is counted too.
        QObject::connect(&area, &TQuoteArea::WM_QUOTES_DONE, &area, [this] { ++polls; });
        area.StartHoldPolling(
            [] {
                // The list starts with the column caption; the code in second place ends up in
                // grid row 1, under the heading.
                return QStringList{QStringLiteral("股票代码"), QStringLiteral("600000")};
            },
            servers, {QStringLiteral("行情一")}, interval);
        area.resize(1000, 320);
        area.show();
        ASSERT_TRUE(waitUntil([&] { return polls == 1; }));
    }

    void nextPoll()
    {
        // Taken before the tick, so the wait below is for the poll this tick starts and not for an
        // earlier one.
        const int before = polls;
        // The clock has to move first, since the tick is fired by hand and no real time passes
        // between polls.
        clock.advanceMs(interval);
        area.HoldPolling()->TimerTick();
        ASSERT_TRUE(waitUntil([&] { return polls == before + 1; }));
    }

    void selectFirstRow()
    {
        const QRect row = area.viewHold->visualRect(area.viewHold->model()->index(0, 1));
        QTest::mouseClick(area.viewHold->viewport(), Qt::LeftButton, {}, row.center());
    }

    // Members are built in this order and destroyed in reverse: the area is built from a ready
    // clock and goes away before the clock, the server and the server choice it polls with.
    FakeClock clock;
    TestHttpServer server;
    QuoteServerChoice servers;
    TQuoteArea area{clock};
    int polls = 0;
};

TEST_F(ChartAreaFixture, SelectingAHeldRowShowsItsMinuteLineUnderACrosshair)
{
    server.setRoute("/hq/chart.dll", Route::ok(minuteReply));
    startPolling();
    EXPECT_EQ(area.chartOf(area.tabHold), nullptr); // nothing of the chart before it is wanted
    EXPECT_EQ(chartRequests(server), 0);

    selectFirstRow();
    StockChartView* chart = area.chartOf(area.tabHold);
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    // The chart appears with the click, but its bars come later over HTTP.
    ASSERT_TRUE(waitUntil([&] { return chart->feed().state() == ChartFeed::State::Drawn; }));
    // Without a crosshair the figures are those of the last bar, 13:00 at 10.40.
    EXPECT_TRUE(chart->figuresText().startsWith(QStringLiteral("13:00  价 10.40")))
        << chart->figuresText().toStdString();

    // The crosshair at the left edge of the pane stands on the first minute.
    moveMouse(*chart, QPoint(chart->width() / 4, chart->height() / 3));
    // The change is measured from the previous close: (10.55 - 10.50) / 10.50 is 0.476%, rounded
    // to 0.48%. 800 shares are 8 hands of 100.
    EXPECT_TRUE(
        chart->figuresText().startsWith(QStringLiteral("09:31  价 10.55  均 10.530  涨幅 0.48%  量 8手")))
        << chart->figuresText().toStdString();
    // Leaving the chart drops the crosshair, and the figures return to the last bar.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chart, &leave);
    EXPECT_TRUE(chart->figuresText().startsWith(QStringLiteral("13:00")));

    // Each quote poll brings the minute bars again.
    nextPoll();
    // One request came from selecting the row, the second from this poll.
    ASSERT_TRUE(waitUntil([&] { return chartRequests(server) == 2; }));
}

TEST_F(ChartAreaFixture, AServiceWithoutChartsKeepsTheQuotesAsBefore)
{
    // No route is set for chart.dll here, so the chart request brings nothing the feed can draw.
    startPolling();
    selectFirstRow();
    StockChartView* chart = area.chartOf(area.tabHold);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(waitUntil([&] { return chart->feed().state() == ChartFeed::State::NoData; }));
    EXPECT_EQ(chart->figuresText(), QString());
    nextPoll();
    nextPoll();
    // Two more polls pass without a new chart request: once the feed is in NoData, polling does
    // not ask again for this stock.
    EXPECT_EQ(chartRequests(server), 1);
    EXPECT_EQ(area.GridHold.cell(0, 1), QStringLiteral("600000"));
    EXPECT_EQ(area.GridBuySaleHold.cell(col(BookColumn::Price), 0), QStringLiteral("11"));
    EXPECT_EQ(servers.current().index, 0);
}

TEST_F(ChartAreaFixture, TheTemporaryPagesChartFollowsTheLookedUpStock)
{
    server.setRoute("/hq/chart.dll", Route::ok(minuteReply));
    startPolling();
    const auto lookUp = [&](const char* code) {
        QByteArray record = quoteRecord();
        // Overwrites the six-digit code at the start of the record; the other items stay the same.
        record.replace(0, 6, code);
        QuotePollResult result;
        result.ok = true;
        result.rows = ProcessQuoteReply(record, QByteArray("1") + code).value();
        area.ShowLookedUpQuote(result);
    };
    lookUp("600000");
    area.ShowTemporaryQuotes();
    const QRect row = area.viewTemp->visualRect(area.viewTemp->model()->index(0, 1));
    QTest::mouseClick(area.viewTemp->viewport(), Qt::LeftButton, {}, row.center());
    StockChartView* chart = area.chartOf(area.tabTemp);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->feed().code(), QStringLiteral("600000"));
    // The chart changes stock with the lookup alone, without another click on the row.
    lookUp("600036");
    EXPECT_EQ(chart->feed().code(), QStringLiteral("600036"));
}

TEST(StockChartView, ArrowsAndWheelMoveAndZoomTheCandles)
{
    guiApplication();
    FakeClock clock;
    clock.set(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    TestHttpServer server;
    server.setRoute("/hq/chart.dll", Route::ok(dayReply(200)));
    QuoteServerChoice servers;
    servers.reset({server.url(QStringLiteral("/hq/"))}, 0);
    StockChartView chart(clock, &servers);
    chart.resize(600, 300);
    chart.show();
    chart.showKind(ChartKind::Day);
    chart.showStock(QStringLiteral("600000"));
    // dayChart() stays null until the reply has been read, and the checks below need its bars.
    ASSERT_TRUE(waitUntil([&] { return chart.feed().dayChart() != nullptr; }));
    // The newest bars are shown first: 200 bars less the 60 shown leave 140 as the first index.
    EXPECT_EQ(chart.firstShownDay(), 140);
    EXPECT_EQ(chart.shownDayCount(), StockChartView::shownDays);
    EXPECT_TRUE(chart.figuresText().startsWith(
        QStringLiteral("2026-07-19  开 10.00  高 10.50  低 9.50  收 10.20  量 209手")))
        << chart.figuresText().toStdString();

    // Each step goes on from the state the previous one left. Left and Right move by one day, and
    // Right stops at 140, where the last bar is already in view. Up and Down change the number of
    // days but keep the right edge: 160 + 40 and 140 + 60 are both 200.
    const struct
    {
        int key;
        int first;
        int count;
    } steps[] = {
        {Qt::Key_Left, 139, 60},  {Qt::Key_Left, 138, 60}, {Qt::Key_Right, 139, 60}, {Qt::Key_Right, 140, 60},
        {Qt::Key_Right, 140, 60}, {Qt::Key_Up, 160, 40},   {Qt::Key_Down, 140, 60},
    };
    for (const auto& step : steps) {
        QTest::keyClick(&chart, static_cast<Qt::Key>(step.key));
        EXPECT_EQ(chart.firstShownDay(), step.first) << step.key;
        EXPECT_EQ(chart.shownDayCount(), step.count) << step.key;
    }
    turnWheel(chart, 120);
    EXPECT_EQ(chart.shownDayCount(), 40);
    // Ten notches outward are more than enough to reach all 200 bars, where zooming stops and the
    // first index is 0.
    for (int i = 0; i < 10; ++i)
        turnWheel(chart, -120);
    EXPECT_EQ(chart.shownDayCount(), 200);
    EXPECT_EQ(chart.firstShownDay(), 0);

    // x is 600 - 5 - 60 = 535, left of the last bar. The bars run from January to July 2026, so a
    // date starting with 2026-0 shows that another day's figures are given.
    moveMouse(chart, QPoint(chart.width() - 5 - chart.width() / 10, chart.height() / 2));
    EXPECT_FALSE(chart.figuresText().startsWith(QStringLiteral("2026-07-19")));
    EXPECT_TRUE(chart.figuresText().startsWith(QStringLiteral("2026-0")))
        << chart.figuresText().toStdString();
}

} // namespace
} // namespace morlix::test
