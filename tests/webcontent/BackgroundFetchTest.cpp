/*
 * Checks two background downloads, the notice text and the online count, against a local HTTP
 * server. Plain tests cover the static parsing helpers; the fixture tests start jobs in a
 * WorkerThreads registry, wait on its count and then drain the event loop. Results come back as
 * queued signals to a receiver on the test's thread, so they can be checked only after that drain.
 */
#include "webcontent/GetOnlineCountThreadUnit.h"
#include "webcontent/PMDThreadUnit.h"

#include "common/GbkCodec.h"
#include "common/WorkerThreads.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;
using Fault = TestHttpServer::Fault;

// Stands in for the shared state: the notice's receiver, on the test's thread.
struct NoticeStore
{
    QObject context;
    QStringList lines;
    int publishes = 0;
    bool onOtherThread = false;
};

class BackgroundFetch : public ::testing::Test
{
protected:
    // Starts the thread in a registry and waits until the registry has released it.
    void runToEnd(std::unique_ptr<BackgroundJob> job)
    {
        m_threads.start(std::move(job));
        EXPECT_TRUE(waitUntil([this] { return m_threads.count() == 0; }));
        // The registry can be empty while a finished job's queued signal still waits in this
        // thread's event queue; without this pass the caller would check the store too early.
        QCoreApplication::processEvents();
    }

    // Returns the job unstarted, so the connection is in place before it can publish. The lambda
    // writes to the fixture, which has to outlive any delivery.
    std::unique_ptr<TPMDThread> noticeThread(const QString& url)
    {
        auto job = std::make_unique<TPMDThread>(url);
        QObject::connect(
            job.get(), &TPMDThread::NoticeReady, &m_notice.context,
            [this](const QStringList& lines) {
                // Or-ing keeps the flag set once one delivery ran on a wrong thread, even if a
                // later one is right.
                m_notice.onOtherThread =
                    m_notice.onOtherThread || QThread::currentThread() != m_notice.context.thread();
                m_notice.lines = lines;
                ++m_notice.publishes;
            },
            Qt::QueuedConnection);
        return job;
    }

    // Destruction runs in reverse: the receiver goes first and drops its connections, then the
    // registry, and the server last, so it is still there while the registry shuts down.
    TestHttpServer m_server;
    WorkerThreads m_threads;
    NoticeStore m_notice;
};

TEST(NoticeAddress, IsTheVipSiteFollowedByThePath)
{
    EXPECT_EQ(TPMDThread::NoticeAddress(
                  {QStringLiteral("home=http://a/"), QStringLiteral("VipSite=http://vip.example/")}),
              QStringLiteral("http://vip.example/cq/pmd.txt"));
    // The key matches in either case, and a slash is put in so that the host and the path do not
    // run together.
    EXPECT_EQ(TPMDThread::NoticeAddress({QStringLiteral("vipsite=http://hcq")}),
              QStringLiteral("http://hcq/cq/pmd.txt"))
        << "a root without its trailing slash";
    EXPECT_EQ(TPMDThread::NoticeAddress({QStringLiteral("home=http://a/")}), QString());
    EXPECT_EQ(TPMDThread::NoticeAddress({QStringLiteral("vipsite=")}), QString());
}

TEST(NoticeLines, SplitAtLineEnds)
{
    EXPECT_EQ(
        TPMDThread::NoticeLinesFromText(toGbk(u"甲|http://a/\r\n乙\r\n丙|http://c/\r\n")),
        (QStringList{QStringLiteral("甲|http://a/"), QStringLiteral("乙"), QStringLiteral("丙|http://c/")}));
    EXPECT_EQ(TPMDThread::NoticeLinesFromText("one\ntwo"),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // A blank line inside the text keeps its place, but the final line end adds no entry: three
    // line ends give three entries, not four.
    EXPECT_EQ(TPMDThread::NoticeLinesFromText("a\n\nb\n"),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

TEST(OnlineCountReply, OnlyTheCapitalPrefixAndANumberCount)
{
    struct Case
    {
        QByteArray reply;
        int count;
    };
    // Zero stands both for a real zero and for a reply that cannot be read, while a negative
    // number comes through unchanged.
    const Case cases[] = {
        {"MORLIX:120", 120}, {"MORLIX:120\r\n", 120}, {"morlix:120", 0}, {"MORLIX:abc", 0},
        {"MORLIX:", 0},      {"MORLIX:0", 0},         {"", 0},           {"ONLINE:5", 0},
        {"MORLIX:-3", -3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TOnlineCountThread::ParseOnlineCount(c.reply), c.count) << c.reply.constData();
}

TEST_F(BackgroundFetch, NoticeFillsTheSharedLinesAsAWhole)
{
    m_server.setRoute("/cq/pmd.txt", Route::ok(toGbk(u"一|http://a/\r\n二\r\n三|http://c/\r\n")));
    runToEnd(noticeThread(m_server.url(QStringLiteral("/cq/pmd.txt"))));
    EXPECT_EQ(m_notice.lines, (QStringList{QStringLiteral("一|http://a/"), QStringLiteral("二"),
                                           QStringLiteral("三|http://c/")}));
    EXPECT_EQ(m_notice.publishes, 1);
    EXPECT_FALSE(m_notice.onOtherThread) << "the lines reach the receiver on its own thread";
}

TEST_F(BackgroundFetch, NoticeTriesFiveTimesAndStaysEmptyWhenAllFail)
{
    m_server.setRoute("/cq/pmd.txt", Route::faulty(Fault::DropConnection));
    runToEnd(noticeThread(m_server.url(QStringLiteral("/cq/pmd.txt"))));
    EXPECT_EQ(m_server.requests().size(), TPMDThread::Attempts);
    EXPECT_EQ(m_notice.publishes, 0);

    // An empty body counts as a failed attempt too. The server's request list keeps growing over
    // both runs, hence twice the attempts.
    m_server.setRoute("/empty.txt", Route::ok({}));
    runToEnd(noticeThread(m_server.url(QStringLiteral("/empty.txt"))));
    EXPECT_EQ(m_server.requests().size(), 2 * TPMDThread::Attempts);
    EXPECT_EQ(m_notice.publishes, 0);
}

TEST_F(BackgroundFetch, NoticeSucceedingOnTheFifthAttemptFillsTheLines)
{
    const Route failed = Route::faulty(Fault::DropConnection);
    // Four failures of three kinds come first. The cut-short reply carries a usable-looking line,
    // x|y, which must be dropped and not published.
    m_server.setRouteSequence("/cq/pmd.txt",
                              {failed, Route::ok({}), failed, Route::faulty(Fault::CutShort, "x|y\r\n"),
                               Route::ok("fifth|http://e/")});
    runToEnd(noticeThread(m_server.url(QStringLiteral("/cq/pmd.txt"))));
    EXPECT_EQ(m_server.requests().size(), 5);
    EXPECT_EQ(m_notice.lines, QStringList{QStringLiteral("fifth|http://e/")});
}

TEST_F(BackgroundFetch, OnlineCountAboveZeroIsReportedOnTheReceiversThread)
{
    m_server.setRoute("/a/client/online.asp", Route::ok("MORLIX:120"));
    m_server.setRoute("/b/client/online.asp", Route::ok("MORLIX:0"));
    m_server.setRoute("/c/client/online.asp", Route::ok("morlix:7"));

    QObject loginWindow;
    QList<std::pair<int, int>> reports;
    for (const auto& [path, index] : {std::pair{"/a/", 0}, {"/b/", 1}, {"/c/", 2}}) {
        auto thread = std::make_unique<TOnlineCountThread>(m_server.url(QString::fromLatin1(path)), index);
        EXPECT_EQ(thread->CountUrl(),
                  m_server.url(QString::fromLatin1(path)) + QStringLiteral("client/online.asp"));
        QObject::connect(
            thread.get(), &TOnlineCountThread::WM_ONLINE_COUNT, &loginWindow,
            [&](int serverIndex, int onlineCount) {
                EXPECT_EQ(QThread::currentThread(), loginWindow.thread());
                reports.append({serverIndex, onlineCount});
            },
            Qt::QueuedConnection);
        m_threads.start(std::move(thread));
    }
    EXPECT_TRUE(waitUntil([this] { return m_threads.count() == 0; }));
    QCoreApplication::processEvents();
    // Server 1 answers zero and server 2 has a lower-case prefix, which parses as zero, so neither
    // reports.
    EXPECT_EQ(reports, (QList<std::pair<int, int>>{{0, 120}}));
}

TEST_F(BackgroundFetch, RegistryCancelsAndJoinsWhatStillRuns)
{
    m_server.setRoute("/cq/pmd.txt", Route::faulty(Fault::Stall));
    m_server.setRoute("/s/client/online.asp", Route::faulty(Fault::Stall));
    QObject loginWindow;
    int reports = 0;
    {
        // A registry of its own, so that the end of this block destroys it while both requests are
        // still stalled; its destructor has to cancel and join the jobs.
        WorkerThreads threads;
        threads.start(noticeThread(m_server.url(QStringLiteral("/cq/pmd.txt"))));
        auto count = std::make_unique<TOnlineCountThread>(m_server.url(QStringLiteral("/s/")), 0);
        QObject::connect(
            count.get(), &TOnlineCountThread::WM_ONLINE_COUNT, &loginWindow, [&] { ++reports; },
            Qt::QueuedConnection);
        threads.start(std::move(count));
        // Both requests must have reached the server first, or the block could end before there is
        // a running fetch to cancel.
        ASSERT_TRUE(m_server.waitForRequests(2, 10000));
        EXPECT_EQ(threads.count(), 2);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_server.requests().size(), 2) << "a cancelled notice fetch must not try again";
    EXPECT_EQ(m_notice.publishes, 0);
    EXPECT_EQ(reports, 0);
}

} // namespace
} // namespace morlix::test
