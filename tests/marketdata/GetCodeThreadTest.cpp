/*
 * Runs the download job on a worker thread against a local server and checks what it leaves on
 * disk and what it hands over. The fixture derives both addresses from a URL list and puts old
 * files in a temporary folder; run then starts the job and waits until its worker is gone. Entries
 * come back through a queued signal. Recognised content replaces the files, while not-found pages
 * change nothing and hand over nothing.
 */
#include "marketdata/GetCodeThreadUnit.h"

#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "common/GbkCodec.h"
#include "common/QueuedHandover.h"
#include "common/WorkerThreads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;

// A file that cannot be opened gives empty bytes, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct CodeDownload : ::testing::Test
{
    CodeDownload()
    {
        // The config entry has a capital letter and spaces around the equals sign, and is still
        // expected to be found.
        paths =
            TGetCodeThread::AddressesFrom({QStringLiteral("vipsite=http://x/"),
                                           QStringLiteral("Config = ") + server.url(QStringLiteral("/site/")),
                                           QStringLiteral("code=") + server.url(QStringLiteral("/list/"))});
        // The file paths are set after the addresses, since the assignment above replaces the
        // whole struct.
        paths.configPath = QDir(dir.path()).filePath(QStringLiteral("config.ini"));
        paths.cachePath = QDir(dir.path()).filePath(QStringLiteral("Code.xml"));
        writeFile(paths.configPath, "[URL]\r\nold=1\r\n");
        writeFile(paths.cachePath, "{text:'000001   平安银行PAYH',value:'000001'}\r\n");
    }

    // Runs the job to its end; the entries it handed over, if any.
    QList<QList<QByteArray>> run()
    {
        // Declared before the workers so that it outlives them, as the lambda writes to it by
        // reference.
        QList<QList<QByteArray>> handed;
        WorkerThreads workers;
        auto job = std::make_unique<TGetCodeThread>(paths);
        // Connected before the start, since the job may emit as soon as it runs. The context
        // object lives in this thread, so the queued lambda runs in this thread's event loop and
        // the list needs no lock.
        QObject::connect(
            job.get(), &TGetCodeThread::CodeListReady, &workers,
            [&](const QList<QByteArray>& entries) {
                passQueuedHandover();
                handed.append(entries);
            },
            Qt::QueuedConnection);
        workers.start(std::move(job));
        EXPECT_TRUE(waitUntil([&] { return workers.count() == 0; }));
        return handed;
    }

    TestHttpServer server;
    QTemporaryDir dir;
    TGetCodeThread::Paths paths;
};

TEST_F(CodeDownload, AddressesComeFromTheUrlList)
{
    EXPECT_EQ(paths.configUrl, server.url(QStringLiteral("/site/config.ini")));
    EXPECT_EQ(paths.codeUrl, server.url(QStringLiteral("/list/ajax.xml")));
    EXPECT_TRUE(TGetCodeThread::AddressesFrom({}).codeUrl.isEmpty());
}

TEST_F(CodeDownload, RefreshesConfigAndCacheAndHandsTheListOver)
{
    server.setRoute("/site/config.ini", Route::ok(";Morlix client config\n[URL]\nnew=1\n"));
    server.setRoute("/list/ajax.xml", Route::ok("{text:'600000   浦发银行PFYH',value:'600000'}\n"));
    const QList<QList<QByteArray>> handed = run();
    // One handover is expected; the assertion also keeps first() from being called on an empty
    // list.
    ASSERT_EQ(handed.size(), 1);
    // The entry arrives in GBK, while the cache file keeps the served UTF-8 text with CRLF line
    // ends.
    EXPECT_EQ(handed.first(), QList<QByteArray>{"600000   " + toGbk(u"浦发银行") + "PFYH"});
    EXPECT_EQ(readFile(paths.configPath), ";Morlix client config\r\n[URL]\r\nnew=1\r\n");
    EXPECT_EQ(readFile(paths.cachePath), "{text:'600000   浦发银行PFYH',value:'600000'}\r\n");
}

TEST_F(CodeDownload, ErrorPagesChangeNothing)
{
    // Both addresses answer the server's "not found" page.
    const QByteArray configBefore = readFile(paths.configPath);
    const QByteArray cacheBefore = readFile(paths.cachePath);
    EXPECT_TRUE(run().isEmpty());
    EXPECT_EQ(readFile(paths.configPath), configBefore);
    EXPECT_EQ(readFile(paths.cachePath), cacheBefore);
}

} // namespace
} // namespace morlix::test
