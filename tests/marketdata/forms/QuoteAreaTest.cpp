/*
 * Drives the quote area through its tabs, mouse clicks and polls. The grids hold the data and
 * exist from the start, while the views of a page that is not yet shown are made later, so most
 * tests fill a grid first and then look at it through a view. Clicking a quote row puts that row's
 * book into the book grid of the same page. The last test polls real local sockets but takes its
 * time from a fake clock, which lets it check the status line and the greying of old quotes
 * exactly.
 */
#include "marketdata/forms/QuoteAreaUnit.h"

#include "FakeClock.h"
#include "GuiApplication.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteReply.h"
#include "marketdata/forms/QuoteGridDelegate.h"
#include "settings/QuoteServerChoice.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

constexpr qint64 interval = 6000;

// A full record whose book slots hold "<prefix><slot>".
QByteArray record(const char* code, const char* prefix)
{
    // The prefix tells whose book is on screen: "a1" in the top price cell is the first stock's
    // slot 1, "b1" the second's.
    QByteArray text = QByteArray(code) + ",N,0,11.00,0,10.99,11.01,100,100,10.50,10.00";
    for (int slot = 1; slot <= 20; ++slot)
        text += ',' + QByteArray(prefix) + QByteArray::number(slot);
    return text;
}

TEST(QuoteArea, HoldsThreePagesWithTheSelectTabHidden)
{
    // Qt needs an application object before any widget is made, so this comes ahead of the area in
    // each test.
    guiApplication();
    FakeClock clock;
    TQuoteArea area(clock);
    ASSERT_EQ(area.pageHQ->count(), 3);
    EXPECT_EQ(area.pageHQ->tabText(0), QStringLiteral("持仓股票"));
    // A hidden tab still counts as a page, which is why the count above is 3.
    EXPECT_FALSE(area.pageHQ->isTabVisible(area.pageHQ->indexOf(area.tabSelect)));
    EXPECT_EQ(area.pageHQ->currentWidget(), area.tabHold);
    EXPECT_EQ(quoteGridLink(area.GridTemp)->BookGrid, &area.GridBuySaleTemp);
}

TEST(QuoteArea, ClickOnAQuoteRowMovesTheBook)
{
    guiApplication();
    FakeClock clock;
    TQuoteArea area(clock);
    const QByteArray reply = record("600000", "a") + ';' + record("000001", "b") + ';';
    const auto rows = ProcessQuoteReply(reply, "1600000,0000001");
    ASSERT_TRUE(rows.ok());
    applyQuoteRows(area.GridHold, *rows, 1, &area.GridBuySaleHold);
    // The area needs a size and must be shown, so that the row has a place on screen for the click
    // to hit.
    area.resize(900, 300);
    area.show();
    EXPECT_EQ(area.GridBuySaleHold.cell(col(BookColumn::Price), 0), QStringLiteral("a1"));

    // The model leaves out the grid's header row, so its row 1 is grid row 2, the number the
    // link's Tag must hold after the click.
    const QRect second = area.viewHold->visualRect(area.viewHold->model()->index(1, 1));
    QTest::mouseClick(area.viewHold->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(area.GridBuySaleHold.cell(col(BookColumn::Price), 0), QStringLiteral("b1"));
    EXPECT_EQ(quoteGridLink(area.GridHold)->Tag, 2);
}

// The temporary page gets its views when it first becomes current: they show the rows its grid got
// before, are shown at once, and a click on them moves that page's book.
TEST(QuoteArea, PageGetsItsViewsWhenFirstShown)
{
    guiApplication();
    FakeClock clock;
    TQuoteArea area(clock);
    int made = 0;
    // Connected before the page is first shown, to catch that one signal and any repeat.
    QObject::connect(&area, &TQuoteArea::pageViewsMade, &area, [&] { ++made; });
    const QByteArray reply = record("600000", "a") + ';' + record("000001", "b") + ';';
    const auto rows = ProcessQuoteReply(reply, "1600000,0000001");
    ASSERT_TRUE(rows.ok());
    applyQuoteRows(area.GridTemp, *rows, 1, &area.GridBuySaleTemp);
    area.resize(900, 300);
    area.show();
    // The rows are already in the grid although the page has no view yet.
    EXPECT_EQ(area.viewTemp, nullptr);

    area.pageHQ->setCurrentWidget(area.tabTemp);
    // No event loop runs in between, so the views have to be made within the change of page
    // itself.
    ASSERT_NE(area.viewTemp, nullptr);
    ASSERT_NE(area.viewBuySaleTemp, nullptr);
    EXPECT_TRUE(area.viewTemp->isVisible());
    EXPECT_TRUE(area.viewBuySaleTemp->isVisible());
    EXPECT_EQ(area.viewTemp->model()->rowCount(), 2);
    const QRect second = area.viewTemp->visualRect(area.viewTemp->model()->index(1, 1));
    QTest::mouseClick(area.viewTemp->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(area.GridBuySaleTemp.cell(col(BookColumn::Price), 0), QStringLiteral("b1"));

    // Going away and back must not build the views again, so the count stays at 1. The select page
    // was never shown and still has none.
    area.pageHQ->setCurrentWidget(area.tabHold);
    area.pageHQ->setCurrentWidget(area.tabTemp);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(area.viewSelect, nullptr);
}

TEST(QuoteArea, StatusLineShowsTheFailoverAndTheAnsweringServer)
{
    guiApplication();
    FakeClock clock;
    // Listening for a moment gets a free port from the system; once closed, connections to it are
    // refused. The port is read before close(), since a closed server reports 0.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
    probe.close();
    TestHttpServer answering;
    answering.setRoute("/hq/BinStock.dll", TestHttpServer::Route::ok(record("600000", "a") + ';'));
    QuoteServerChoice servers;
    // Index 0 starts with the refusing server, so the first poll is bound to fail and change over.
    servers.reset({refusing, answering.url(QStringLiteral("/hq/"))}, 0);

    TQuoteArea area(clock);
    int done = 0;
    QObject::connect(&area, &TQuoteArea::WM_QUOTES_DONE, &area, [&] { ++done; });
    area.StartHoldPolling(
        [] {
            return QStringList{QStringLiteral("股票代码"), QStringLiteral("600000")};
        },
        servers, {QStringLiteral("行情一"), QStringLiteral("行情二")}, interval);
    EXPECT_EQ(area.lbQuoteStatus->text(), QStringLiteral("行情尚未刷新"));
    // The failed poll counts as done too. The line names the server now in use but still reports
    // no refresh, because no quotes have arrived.
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_EQ(area.lbQuoteStatus->text(), QStringLiteral("行情尚未刷新；行情一 无应答，已换用 行情二"));

    // The fake clock does not run by itself, so the interval is added by hand and the tick called
    // directly. The 10:00:06 expected below is this one interval of six seconds.
    clock.advanceMs(interval);
    area.HoldPolling()->TimerTick();
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(area.lbQuoteStatus->text(), QStringLiteral("行情最后刷新 10:00:06，来自 行情二"));
    EXPECT_EQ(area.GridHold.cell(0, 1), QStringLiteral("600000"));

    // Three intervals without a good poll (the polls time out or stop outside trading hours) grey
    // the rows; the next good poll brings their colours back.
    auto* delegate = qobject_cast<QuoteGridDelegate*>(area.viewHold->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Exactly 18000 ms after the good poll the rows still count as fresh; one millisecond more
    // turns them stale.
    clock.advanceMs(3 * interval);
    area.RefreshStaleness();
    EXPECT_FALSE(delegate->stale());
    clock.advanceMs(1);
    area.RefreshStaleness();
    EXPECT_TRUE(delegate->stale());
    area.HoldPolling()->TimerTick();
    ASSERT_TRUE(waitUntil([&] { return done == 3; }));
    // RefreshStaleness is not called again, so the good poll itself must bring the colours back.
    EXPECT_FALSE(delegate->stale());
}

} // namespace
} // namespace morlix::test
