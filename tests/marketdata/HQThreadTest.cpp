#include "marketdata/HQThread.h"

#include "FakeClock.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "common/GbkCodec.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "settings/QuoteServerChoice.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;
using Fault = TestHttpServer::Fault;

constexpr qint64 interval = 6000;

QByteArray quoteReply()
{
    QByteArray text = "600000," + toGbk(u"浦发银行") + ",0,11.00,0,10.99,11.01,123456,12345,10.50,10.00";
    for (int slot = 1; slot <= 20; ++slot)
        text += ',' + QByteArray::number(10 + slot);
    return text + ';';
}

// An address on which nothing listens: connections to it are refused.
QString refusingAddress()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/hq0/").arg(port);
}

struct PollFixture : ::testing::Test
{
    PollFixture()
    {
        SetupBookGrid(book);
        SetupQuoteGrid(quotes, book);
        hanging.setRoute("/hq1/BinStock.dll", Route::faulty(Fault::Stall));
        answering.setRoute("/hq2/BinStock.dll", Route::ok(quoteReply()));
        servers.reset(
            {refusingAddress(), hanging.url(QStringLiteral("/hq1/")), answering.url(QStringLiteral("/hq2"))},
            0);
    }
    ~PollFixture() override { hanging.releaseStalls(); }

    FakeClock clock;
    StringGrid book;
    StringGrid quotes;
    TestHttpServer hanging;
    TestHttpServer answering;
    QuoteServerChoice servers;
    QStringList codes{QStringLiteral("代码"), QStringLiteral("600000")};
};

TEST_F(PollFixture, FailsOverPastRefusingAndHangingServersAndFillsTheGrid)
{
    THQThreadCtrl ctrl(
        0, quotes, [this] { return codes; }, servers, clock, interval);
    QList<int> done;
    QList<std::pair<bool, int>> ended;
    QObject::connect(&ctrl, &THQThreadCtrl::WM_QUOTES_DONE, &ctrl, [&](int listId) { done.append(listId); });
    QObject::connect(&ctrl, &THQThreadCtrl::PollEnded, &ctrl, [&](bool ok, int index, const QString&) {
        ended.append({ok, index});
    });

    // The first poll, started at once, meets the refusing server and leaves the grid alone.
    ASSERT_TRUE(waitUntil([&] { return done.size() == 1; }));
    EXPECT_EQ(done.first(), 0);
    EXPECT_EQ(ended.first(), std::make_pair(false, 0));
    EXPECT_EQ(servers.current().index, 1);
    EXPECT_EQ(quotes.rowCount(), 2);
    EXPECT_TRUE(quotes.cell(0, 1).isEmpty());

    // Not yet due: no poll.
    clock.advanceMs(interval - 1);
    ctrl.TimerTick();
    EXPECT_TRUE(ctrl.schedule().idle());

    // The next poll hangs until the one after it is due, which cancels it and moves on.
    clock.advanceMs(1);
    ctrl.TimerTick();
    ASSERT_TRUE(hanging.waitForRequests(1, 10000));
    // A poll started while the cancelled one has not yet moved the choice on meets the hanging
    // server again; each round ends when its own poll ended or hangs, and the next round cancels it.
    for (int round = 0; round < 8 && quotes.cell(0, 1).isEmpty(); ++round) {
        const qsizetype hangingBefore = hanging.requests().size();
        clock.advanceMs(interval);
        ctrl.TimerTick();
        ASSERT_TRUE(
            waitUntil([&] { return ctrl.schedule().idle() || hanging.requests().size() > hangingBefore; }));
    }
    ASSERT_TRUE(waitUntil([&] { return ctrl.schedule().idle(); }));

    ASSERT_EQ(quotes.cell(0, 1), QStringLiteral("600000"));
    EXPECT_EQ(quotes.cell(1, 1), QStringLiteral("浦发银行"));
    EXPECT_EQ(quotes.cell(2, 1), QStringLiteral("10.00"));
    EXPECT_EQ(quotes.cell(7, 1), QStringLiteral("1,235"));
    ASSERT_TRUE(quoteRecord(quotes, 1));
    EXPECT_EQ(book.cell(1, 0), QStringLiteral("11"));
    EXPECT_EQ(servers.current().index, 2);
    EXPECT_EQ(ended.last(), std::make_pair(true, 2));
    EXPECT_TRUE(std::find(ended.cbegin(), ended.cend(), std::make_pair(false, 1)) != ended.cend());
}

TEST_F(PollFixture, APollOfCodesTheListNoLongerHoldsLeavesTheGridAlone)
{
    servers.reset({answering.url(QStringLiteral("/hq2/"))}, 0);
    THQThreadCtrl ctrl(
        2, quotes, [this] { return codes; }, servers, clock, interval);
    int done = 0;
    QObject::connect(&ctrl, &THQThreadCtrl::WM_QUOTES_DONE, &ctrl, [&] { ++done; });
    // The list moves on while the first poll, of 600000, is out; its answer is handed over only once
    // this thread runs its events again.
    codes = {QStringLiteral("代码"), QStringLiteral("000001")};
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    EXPECT_TRUE(quotes.cell(0, 1).isEmpty());

    codes = {QStringLiteral("代码"), QStringLiteral("600000")};
    clock.advanceMs(interval);
    ctrl.TimerTick();
    ASSERT_TRUE(waitUntil([&] { return done == 2; }));
    EXPECT_EQ(quotes.cell(0, 1), QStringLiteral("600000"));
}

TEST_F(PollFixture, HeaderOnlyListSendsNothing)
{
    codes = {QStringLiteral("代码")};
    answering.setRoute("/hq0/BinStock.dll", Route::ok(quoteReply()));
    servers.reset({answering.url(QStringLiteral("/hq0/"))}, 0);
    THQThreadCtrl ctrl(
        0, quotes, [this] { return codes; }, servers, clock, interval);
    int done = 0;
    QObject::connect(&ctrl, &THQThreadCtrl::WM_QUOTES_DONE, &ctrl, [&] { ++done; });
    clock.advanceMs(interval);
    ctrl.TimerTick();
    EXPECT_TRUE(ctrl.schedule().idle());
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(answering.requests().isEmpty());
}

TEST_F(PollFixture, DestroyingTheControllerCancelsAHangingPollAndReportsNothing)
{
    servers.reset({hanging.url(QStringLiteral("/hq1/"))}, 0);
    int done = 0;
    QObject receiver;
    {
        THQThreadCtrl ctrl(
            0, quotes, [this] { return codes; }, servers, clock, interval);
        QObject::connect(&ctrl, &THQThreadCtrl::WM_QUOTES_DONE, &receiver, [&] { ++done; });
        ASSERT_TRUE(hanging.waitForRequests(1, 10000));
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(quotes.rowCount(), 2);
}

} // namespace
} // namespace morlix::test
