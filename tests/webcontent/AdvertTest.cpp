/*
 * Tests how an advert list gets from raw text to stored pictures. The ParseAdvertList and
 * TAdvertisement cases work on values in memory, while the AdThreadTest cases run a TAdThread on a
 * worker thread against a TestHttpServer. Those cases register routes first, because the job
 * fetches the list and then the pictures it names. Records come back through a queued signal and
 * are compared with the files left in a temporary folder.
 */
#include "webcontent/AdThreadUnit.h"
#include "webcontent/AdUnit.h"

#include "common/GbkCodec.h"
#include "common/WorkerThreads.h"
#include "service/vurHTTP.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;

// Entries read before a bad element are kept and the error is set as well. In "second lacks link"
// the third element is valid, yet the count stays 1 because reading stops at the second.
TEST(ParseAdvertList, ReadsUntilTheFirstBadElement)
{
    const struct
    {
        const char* what;
        QByteArray text;
        int entries;
        // Whether an error text is expected; its wording is not checked.
        bool error;
    } cases[] = {
        {"two", R"([{"image":"http://a/0.jpg","link":"http://a/","x":1},{"image":"i","link":"l"}])", 2,
         false},
        {"empty array", "[]", 0, false},
        {"not JSON", "<html>404</html>", 0, true},
        {"object", R"({"image":"i","link":"l"})", 0, true},
        {"second lacks link", R"([{"image":"i","link":"l"},{"image":"i"},{"image":"i","link":"l"}])", 1,
         true},
        {"number for link", R"([{"image":"i","link":5}])", 0, true},
        {"element not object", R"(["i"])", 0, true},
        {"empty text", "", 0, true},
    };
    for (const auto& c : cases) {
        const AdvertList list = ParseAdvertList(c.text);
        EXPECT_EQ(list.entries.size(), c.entries) << c.what;
        EXPECT_EQ(!list.error.isEmpty(), c.error) << c.what;
    }
}

TEST(ParseAdvertList, ReadsGbkAndUtf8Text)
{
    // The link needs characters outside ASCII: these two take four bytes in GBK and six in UTF-8,
    // whereas a plain ASCII link would be the same bytes in both and prove nothing.
    const QString link = QStringLiteral("http://a/开户");
    const QString json = QStringLiteral(R"([{"image":"i","link":"%1"}])").arg(link);
    for (const QByteArray& text : {toGbk(json), json.toUtf8()}) {
        const AdvertList list = ParseAdvertList(text);
        ASSERT_EQ(list.entries.size(), 1);
        EXPECT_EQ(list.entries[0].link, link);
    }
}

// Appending does not move the position: after l0 has been given twice from a list of one, the new
// l2 comes next, and the call after that wraps to l0.
TEST(TAdvertisement, NextWrapsAndAnEmptyListGivesNothing)
{
    TAdvertisement adverts;
    EXPECT_EQ(adverts.CurrentIndex(), -1);
    EXPECT_FALSE(adverts.Next());
    adverts.Append({QStringLiteral("i0"), QStringLiteral("l0"), QStringLiteral("0.jpg")});
    EXPECT_EQ(adverts.Next()->LinkUrl, QStringLiteral("l0"));
    EXPECT_EQ(adverts.Next()->LinkUrl, QStringLiteral("l0"));
    adverts.Append({QStringLiteral("i2"), QStringLiteral("l2"), QStringLiteral("2.jpg")});
    EXPECT_EQ(adverts.Next()->LinkUrl, QStringLiteral("l2"));
    EXPECT_EQ(adverts.Next()->LinkUrl, QStringLiteral("l0"));
    adverts.Clear();
    EXPECT_FALSE(adverts.Next());
}

class AdThreadTest : public ::testing::Test
{
protected:
    // Runs one job to its end and returns the records it emitted, in order of arrival.
    QList<TAdvertisementRec> run(const QString& listUrl, const QString& folder)
    {
        QList<TAdvertisementRec> stored;
        auto job = std::make_unique<TAdThread>(listUrl, folder);
        // The queued connection to m_context runs the lambda on the test's thread, so the list
        // needs no lock. It has to be made before start, which takes the job over.
        QObject::connect(
            job.get(), &TAdThread::AdvertStored, &m_context,
            [&stored](const TAdvertisementRec& record) { stored.append(record); }, Qt::QueuedConnection);
        m_threads.start(std::move(job));
        EXPECT_TRUE(waitUntil([this] { return m_threads.count() == 0; }));
        // The thread count can reach zero while records still wait in the event queue, so they are
        // delivered here before the list is returned.
        QCoreApplication::processEvents();
        return stored;
    }

    TestHttpServer m_server;
    WorkerThreads m_threads;
    QObject m_context;
    QTemporaryDir m_dir;
};

// A picture that fails, or that streams on past the advert cap, skips its element only and leaves no
// file behind.
TEST_F(AdThreadTest, FailedOrOversizedPictureSkipsOnlyItsElement)
{
    m_server.setRoute("/p0", Route::ok("picture 0"));
    m_server.setRoute("/p1", Route::faulty(TestHttpServer::Fault::DropConnection));
    m_server.setRoute("/p2", Route::ok("picture 2"));
    // One byte above the cap is the smallest body that has to be refused.
    m_server.setRoute("/p3", Route::faulty(TestHttpServer::Fault::CloseDelimited,
                                           QByteArray(TzypHTTP::MaxAdvertPictureSize + 1, 'x')));
    QStringList elements;
    for (int i = 0; i < 4; ++i)
        elements << QStringLiteral(R"({"image":"%1","link":"http://l/%2"})")
                        .arg(m_server.url(QStringLiteral("/p%1").arg(i)))
                        .arg(i);
    m_server.setRoute("/ad.txt", Route::ok((u'[' + elements.join(u',') + u']').toLatin1()));
    // The test does not create this folder, so the job has to.
    const QString folder = m_dir.path() + QStringLiteral("/temp");
    const QList<TAdvertisementRec> stored = run(m_server.url(QStringLiteral("/ad.txt")), folder);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].LocalFile, folder + QStringLiteral("/0.jpg"));
    EXPECT_EQ(stored[0].LinkUrl, QStringLiteral("http://l/0"));
    // The file name follows the element's position in the list, not the number stored so far: the
    // second record is element 2, hence 2.jpg.
    EXPECT_EQ(stored[1].LocalFile, folder + QStringLiteral("/2.jpg"));
    EXPECT_EQ(stored[1].ImageUrl, m_server.url(QStringLiteral("/p2")));
    QFile picture(stored[1].LocalFile);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), "picture 2");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("0.jpg"), QStringLiteral("2.jpg")}));
}

TEST_F(AdThreadTest, UnreadableListOrFolderStoresNothing)
{
    m_server.setRoute("/html", Route::ok("<html>not a list</html>"));
    m_server.setRoute("/p0", Route::ok("picture 0"));
    m_server.setRoute("/ad.txt", Route::ok(QStringLiteral(R"([{"image":"%1","link":"l"}])")
                                               .arg(m_server.url(QStringLiteral("/p0")))
                                               .toLatin1()));
    EXPECT_TRUE(run(m_server.url(QStringLiteral("/html")), m_dir.path()).isEmpty());
    EXPECT_TRUE(run(m_server.url(QStringLiteral("/missing")), m_dir.path()).isEmpty());
    EXPECT_TRUE(run(QString(), m_dir.path()).isEmpty());
    // A folder that cannot hold files: the picture cannot be created.
    QFile blocker(m_dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_TRUE(
        run(m_server.url(QStringLiteral("/ad.txt")), blocker.fileName() + QStringLiteral("/temp")).isEmpty());
    // The same list with a usable folder stores its picture, which shows that the folder alone
    // caused the empty result before.
    EXPECT_EQ(run(m_server.url(QStringLiteral("/ad.txt")), m_dir.path()).size(), 1);
}

} // namespace
} // namespace morlix::test
