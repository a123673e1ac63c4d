/*
 * Runs a downloader against a test HTTP server and compares what arrives, byte for byte, and the
 * error text with what each route should give. A test sets its routes first, then starts a
 * transfer to a stream, to text or to a file, and last reads the outcome, since LastError keeps
 * the text of the latest failure even after a success. Where a transfer has to be interrupted, it
 * runs on the test's own thread while a second thread waits for a sign of progress and then
 * cancels through the downloader or a shared CancelToken.
 */
#include "service/vurHTTP.h"

#include "common/CancelToken.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QIODevice>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;
using Fault = TestHttpServer::Fault;

// A stream that keeps the size of every write and lets another thread wait for the first one.
class RecordingDevice final : public QIODevice
{
public:
    // QIODevice::write fails on a device that is not open and would not reach writeData, so the
    // stream is opened at once.
    RecordingDevice() { open(QIODevice::WriteOnly); }
    // A sequential device cannot seek, so a download into it also shows that a stream which cannot
    // be rewound is accepted.
    bool isSequential() const override { return true; }

    // The mutex does not cover these two members. A test reads them only after Download has
    // returned; the other thread goes through waitForData alone.
    QList<qint64> writes;
    QByteArray data;

    void waitForData()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers a write that came before the wait, whose notification would
        // otherwise be missed, as well as spurious wakeups. There is no timeout: if no byte is
        // written, this blocks for good.
        m_wrote.wait(lock, [this] { return m_any; });
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* bytes, qint64 size) override
    {
        // The bytes are stored before the flag is set, so a thread released by waitForData knows
        // that the first write is already recorded.
        writes.append(size);
        data.append(bytes, size);
        {
            // The lock ends before the notification, so that a woken thread does not at once block
            // on the mutex again.
            const std::lock_guard lock(m_mutex);
            m_any = true;
        }
        m_wrote.notify_all();
        return size;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wrote;
    bool m_any = false;
};

// Gives a repeatable body of the letters 'a' to 'w'. The period of 23 does not divide the read
// size of 10240 (the remainder is 5, so byte 10240 is 'f'), and a block lost or repeated at a read
// boundary therefore changes the content. A shorter pattern is a prefix of a longer one.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

QString closedPortUrl()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe closes when the function returns, so the
    // address names a port on which it no longer listens.
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
}

class Downloader : public ::testing::Test
{
protected:
    QString url(const char* path) const { return m_server.url(QString::fromLatin1(path)); }

    // Members are destroyed in reverse order, so the downloader goes before the server it talks
    // to. googletest builds a new fixture for each test, which is why LastError starts out empty.
    TestHttpServer m_server;
    TzypHTTP m_http{TransferPolicy::download().withProxy(ProxyMode::Direct)};
};

TEST_F(Downloader, DeliversTheWholeBodyInReadsOfAtMost10240Bytes)
{
    const QByteArray body = pattern(25000);
    m_server.setRoute("/big", Route::ok(body));
    RecordingDevice stream;
    EXPECT_TRUE(m_http.Download(url("/big"), stream));
    EXPECT_EQ(stream.data, body);
    // 25000 bytes in pieces of at most 10240 need at least three writes, for example 10240, 10240
    // and 4520. More are allowed, because the network may hand over smaller pieces.
    EXPECT_GE(stream.writes.size(), 3);
    for (const qint64 size : stream.writes)
        EXPECT_LE(size, TzypHTTP::ReadSize);
    EXPECT_TRUE(m_http.LastError().isEmpty());

    const QByteArray request = m_server.requests().constFirst();
    EXPECT_TRUE(request.startsWith("GET /big HTTP/1.1\r\n"));
    // The line breaks on both sides make the match cover the whole header line and not a part of a
    // longer one.
    EXPECT_TRUE(request.contains("\r\nUser-Agent: vurHTTP\r\n"));
}

TEST_F(Downloader, EmptiesAndRewindsTheStreamFirst)
{
    m_server.setRoute("/short", Route::ok("new"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // This leaves the position at 26, behind text longer than the reply. Without the rewind "new"
    // would land after the old text, and without the emptying the old tail would follow it.
    buffer.write("old content that is longer");
    EXPECT_TRUE(m_http.Download(url("/short"), buffer));
    EXPECT_EQ(buffer.data(), "new");
}

TEST_F(Downloader, CompleteRepliesAreContentWhateverTheStatus)
{
    const QByteArray closeDelimited = pattern(30000);
    m_server.setRoute("/empty", Route::ok({}));
    m_server.setRoute("/http10", Route::faulty(Fault::CloseDelimited, closeDelimited));
    // Five redirects are still followed to the final body; the failure test below shows that six
    // are not.
    m_server.setRedirectChain("/five", 5, Route::ok("after five"));

    struct Case
    {
        const char* path;
        QByteArray text;
    };
    // No route is set for "/missing", so the server answers with its own page. That still counts
    // as ok: the flag tells that the reply arrived whole, not that the status was a success.
    const Case cases[] = {
        {"/empty", {}},
        {"/missing", "<html><body>no such page</body></html>"},
        {"/http10", closeDelimited},
        {"/five", "after five"},
    };
    for (const Case& c : cases) {
        const TzypHTTP::TextDownload got = m_http.DownloadToText(url(c.path));
        EXPECT_TRUE(got.ok) << c.path << ": " << m_http.LastError().toStdString();
        EXPECT_EQ(got.text, c.text) << c.path;
    }
    // A success does not clear an earlier error, so one check after the loop covers all the cases.
    EXPECT_TRUE(m_http.LastError().isEmpty());
}

TEST_F(Downloader, FailuresNameTheStepAndTheErrorCode)
{
    m_server.setRoute("/drop", Route::faulty(Fault::DropConnection));
    m_server.setRoute("/cut", Route::faulty(Fault::CutShort, pattern(20000)));
    // One redirect more than the longest chain that succeeds above, so the body "never" must not
    // be delivered.
    m_server.setRedirectChain("/six", 6, Route::ok("never"));
    // A redirect must not lead to a scheme that is refused when asked for directly; both cases
    // below expect the same code.
    m_server.setRoute("/to-file", Route::redirect("file:///etc/hostname"));

    struct Case
    {
        QString url;
        QString error;
        qsizetype textSize;
    };
    // The function named in the text tells the step that failed: the first form is for failures
    // before any body arrives, the second for a break while the body is read.
    const QString open = QStringLiteral("InternetOpenURL() function fails, the Error code is %1");
    const QString read = QStringLiteral("InternetReadFile() function fails, the Error code is %1");
    // Only "/cut" leaves text behind: 10000 of its 20000 bytes arrive before the break and are
    // kept, though ok is false. A caller must therefore check ok and not the size of the text.
    const Case cases[] = {
        {closedPortUrl(), open.arg(7), 0},
        {QStringLiteral("http://no-such-host.invalid/x"), open.arg(6), 0},
        {url("/drop"), open.arg(52), 0},
        {url("/cut"), read.arg(18), 10000},
        {url("/six"), open.arg(47), 0},
        {QStringLiteral("file:///etc/hostname"), open.arg(1), 0},
        {QStringLiteral("ftp://127.0.0.1:%1/x").arg(m_server.port()), open.arg(1), 0},
        {url("/to-file"), open.arg(1), 0},
    };
    // One downloader serves all the cases, which shows that each new failure replaces the error
    // text of the one before.
    for (const Case& c : cases) {
        const TzypHTTP::TextDownload got = m_http.DownloadToText(c.url);
        EXPECT_FALSE(got.ok) << c.url.toStdString();
        EXPECT_EQ(m_http.LastError(), c.error) << c.url.toStdString();
        EXPECT_EQ(got.text.size(), c.textSize) << c.url.toStdString();
    }
}

TEST_F(Downloader, LastErrorOutlivesALaterSuccess)
{
    m_server.setRoute("/ok", Route::ok("fine"));
    EXPECT_FALSE(m_http.DownloadToText(closedPortUrl()).ok);
    const QString error = m_http.LastError();
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(m_http.DownloadToText(url("/ok")).ok);
    // The text says nothing about the latest transfer unless that transfer failed, so ok has to be
    // checked first.
    EXPECT_EQ(m_http.LastError(), error);
}

TEST_F(Downloader, CancelFromAnotherThreadEndsADownloadOnASilentConnection)
{
    m_server.setRoute("/stall", Route::faulty(Fault::Stall));
    std::thread canceller([this] {
        // Waiting for the request makes the cancel fall within the transfer; one sent before the
        // start would be dropped. EXPECT rather than ASSERT lets the thread go on to Cancel even
        // if the wait fails, since a return here would leave the download without its cancel.
        EXPECT_TRUE(m_server.waitForRequests(1, 10000));
        m_http.Cancel();
    });
    const TzypHTTP::TextDownload got = m_http.DownloadToText(url("/stall"));
    // The thread uses the fixture and must end before the test does; destroying a std::thread that
    // was not joined ends the program.
    canceller.join();
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.text.isEmpty());
    EXPECT_TRUE(m_http.Canceled());
    EXPECT_EQ(m_http.LastError(), QStringLiteral("User canceled."));
}

TEST_F(Downloader, CancelDuringTheReadKeepsTheBytesReadSoFar)
{
    m_server.setRoute("/half", Route::faulty(Fault::StallMidBody, pattern(8000)));
    RecordingDevice stream;
    std::thread canceller([&] {
        // Waits for stored bytes and not just for the request, so that the cancel comes in the
        // middle of the body.
        stream.waitForData();
        m_http.Cancel();
    });
    EXPECT_FALSE(m_http.Download(url("/half"), stream));
    canceller.join();
    EXPECT_EQ(stream.data, pattern(4000));
    EXPECT_EQ(m_http.LastError(), QStringLiteral("User canceled."));
}

TEST_F(Downloader, CancelBeforeDownloadHasNoEffectOnIt)
{
    m_server.setRoute("/ok", Route::ok("fine"));
    m_http.Cancel();
    const TzypHTTP::TextDownload got = m_http.DownloadToText(url("/ok"));
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.text, "fine");
    // The download resets the cancelled state when it starts, but the error text left by the early
    // Cancel stays through the success.
    EXPECT_FALSE(m_http.Canceled());
    EXPECT_EQ(m_http.LastError(), QStringLiteral("User canceled."));
}

// The job's token keeps a cancel that came before the download began; the downloader's own Cancel
// (above) does not, since each download starts afresh.
TEST_F(Downloader, TokenCancelledBeforeTheDownloadStopsItBeforeAnyRequest)
{
    m_server.setRoute("/stall", Route::faulty(Fault::Stall));
    // The token is declared before the downloader that holds its address, so it is destroyed after
    // it.
    CancelToken token;
    token.cancel();
    TzypHTTP http(TransferPolicy::download().withProxy(ProxyMode::Direct), &token);
    const TzypHTTP::TextDownload got = http.DownloadToText(url("/stall"));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(http.LastError(), QStringLiteral("User canceled."));
    // A stalled route would also end in a cancel once the request was sent; the empty request list
    // proves that the token was checked earlier.
    EXPECT_TRUE(m_server.requests().isEmpty());
}

TEST_F(Downloader, TokenCancelledFromAnotherThreadWakesASilentConnection)
{
    m_server.setRoute("/stall", Route::faulty(Fault::Stall));
    CancelToken token;
    TzypHTTP http(TransferPolicy::download().withProxy(ProxyMode::Direct), &token);
    std::thread canceller([&] {
        EXPECT_TRUE(m_server.waitForRequests(1, 10000));
        token.cancel();
    });
    const TzypHTTP::TextDownload got = http.DownloadToText(url("/stall"));
    canceller.join();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(http.LastError(), QStringLiteral("User canceled."));
    EXPECT_FALSE(token.setWaker([] {})) << "a cancelled token refuses any later wait";
}

TEST_F(Downloader, StalledServerEndsTheDownloadAfterTheLowSpeedTimeout)
{
    m_server.setRoute("/stall", Route::faulty(Fault::Stall));
    TzypHTTP http(TransferPolicy::download().withProxy(ProxyMode::Direct));
    http.SetTimeouts({1, 1});
    const TzypHTTP::TextDownload got = http.DownloadToText(url("/stall"));
    EXPECT_FALSE(got.ok);
    // Only the step is compared here, not the error code. The server sends nothing, so the failure
    // belongs to the opening and not to the reading.
    EXPECT_TRUE(http.LastError().startsWith(QStringLiteral("InternetOpenURL()")))
        << http.LastError().toStdString();
    // A timeout is a failure of its own and must not look like a cancel by the user.
    EXPECT_FALSE(http.Canceled());
}

TEST_F(Downloader, TextLargerThanTheCapIsRefusedWithAClearError)
{
    const QByteArray atCap(TzypHTTP::MaxTextSize, 'x');
    m_server.setRoute("/cap", Route::ok(atCap));
    // A single byte over the cap is enough to be refused, while a body of exactly the cap passes.
    m_server.setRoute("/over", Route::ok(atCap + 'y'));
    m_server.setRoute("/over-unsized", Route::faulty(Fault::CloseDelimited, atCap + 'y'));

    const TzypHTTP::TextDownload whole = m_http.DownloadToText(url("/cap"));
    EXPECT_TRUE(whole.ok);
    EXPECT_EQ(whole.text.size(), TzypHTTP::MaxTextSize);
    for (const char* path : {"/over", "/over-unsized"}) {
        const TzypHTTP::TextDownload got = m_http.DownloadToText(url(path));
        EXPECT_FALSE(got.ok) << path;
        // How much text remains after a refusal is left open, as long as it stays within the cap.
        EXPECT_LE(got.text.size(), TzypHTTP::MaxTextSize) << path;
        EXPECT_EQ(m_http.LastError(), TzypHTTP::MaxTextMessage()) << path;
    }

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    EXPECT_TRUE(m_http.Download(url("/over"), file)) << "a stream has no cap";
    EXPECT_EQ(file.data().size(), TzypHTTP::MaxTextSize + 1);
}

TEST_F(Downloader, DownloadToFileReplacesTheFileOrReportsThatItCannotBeCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    m_server.setRoute("/config.ini", Route::ok("[server]\r\n"));
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    {
        // The old content is longer than the reply, so a tail left over from it would show. The
        // block closes the file before the download replaces it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer file");
    }
    // The result has two levels: ok() tells whether the file could be created, and the value
    // inside tells whether the transfer was complete.
    const Result<bool> done = m_http.DownloadToFile(url("/config.ini"), path);
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(*done);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "[server]\r\n");

    const Result<bool> refused =
        m_http.DownloadToFile(url("/config.ini"), dir.filePath(QStringLiteral("no/dir/x")));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("no/dir/x")));
    // Still one request after two calls: a file that cannot be created is noticed before the
    // server is asked.
    EXPECT_EQ(m_server.requests().size(), 1);
}

// A picture streamed without end stops at its cap; neither that nor a broken transfer leaves a
// partial file where a complete one is expected.
TEST_F(Downloader, FailedOrOversizedDownloadToFileLeavesNoPartialFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    m_server.setRoute("/endless", Route::faulty(Fault::CloseDelimited, pattern(64 * 1024)));
    m_server.setRoute("/cut", Route::faulty(Fault::CutShort, pattern(8000)));
    m_server.setRoute("/small", Route::ok(pattern(100)));
    const QString kept = dir.filePath(QStringLiteral("0.jpg"));
    // Sets up the complete file that the next download must not damage; its 100 bytes fit the cap
    // of 1000 given as third argument.
    ASSERT_TRUE(m_http.DownloadToFile(url("/small"), kept, 1000).value());

    // 65536 bytes run into the cap of 1000. That is a failed transfer and not a failed file, so
    // ok() holds and the value is false.
    const Result<bool> capped = m_http.DownloadToFile(url("/endless"), kept, 1000);
    ASSERT_TRUE(capped.ok());
    EXPECT_FALSE(*capped);
    EXPECT_EQ(m_http.LastError(), TzypHTTP::MaxTextMessage(1000));
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), pattern(100)) << "the complete file before stays as it was";

    const QString fresh = dir.filePath(QStringLiteral("1.jpg"));
    const Result<bool> cut = m_http.DownloadToFile(url("/cut"), fresh);
    ASSERT_TRUE(cut.ok());
    EXPECT_FALSE(*cut);
    EXPECT_FALSE(QFile::exists(fresh));
    // Listing the directory also catches a temporary file left under another name, which the check
    // on the path alone would miss.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("0.jpg")});
}

} // namespace
} // namespace morlix::test
