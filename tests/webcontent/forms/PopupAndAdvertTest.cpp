/*
 * Drives the news pop-up window and the advert rotation against a local HTTP server, with a fake
 * opener that records the links handed to it. A page is either given straight to the pop-up or
 * downloaded by it; tests then wait for the slide timer or the running-job count before looking at
 * the result. Slide steps and advert changes are made by calling the timer handlers directly, so
 * they do not depend on real time. The advert fixture builds on the pop-up one to share its
 * folder, opener and server.
 */
#include "GuiApplication.h"
#include "support/FakeUrlOpener.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"
#include "webcontent/forms/AdvertRotation.h"
#include "webcontent/forms/PopupUnit.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Route = TestHttpServer::Route;

// One solid colour, stored without loss, so that any single pixel read back later tells which
// picture was shown.
QByteArray pngOf(QColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class PopupTest : public ::testing::Test
{
protected:
    PopupTest() { guiApplication(); }

    // Each call overwrites the same file. The file is closed when the function returns, so the
    // text is on disk before the pop-up reads it. EXPECT is used because ASSERT cannot be used in
    // a function that returns a value.
    QString config(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir m_dir;
    FakeUrlOpener m_urls;
    TestHttpServer m_server;
};

TEST_F(PopupTest, SlidesUpInTenPixelStepsFromBelowTheScreen)
{
    // Made with new because closing the window deletes it; an object on the stack would be
    // destroyed twice. The QPointer turns null when that happens.
    auto* popup = new TFormPopup(config("[news]\r\nWidth=400\r\nHeight=305\r\n"), {}, m_urls);
    const QPointer<TFormPopup> alive(popup);
    popup->show();
    const QRect screen = popup->screen()->geometry();
    EXPECT_EQ(popup->size(), QSize(400, 305));
    // The left edge leaves 10 pixels beside the 400 wide window, and the top starts 10 below the
    // screen. The target is the height less 305 and a further 50.
    EXPECT_EQ(popup->pos(), QPoint(screen.width() - 410, screen.height() + 10));
    EXPECT_EQ(popup->TargetTop(), screen.height() - 355);
    EXPECT_EQ(popup->Timer.interval(), 20);
    EXPECT_FALSE(popup->Timer.isActive()) << "waits for the page";

    popup->ShowPage("<html><body>news</body></html>");
    EXPECT_TRUE(popup->Timer.isActive());
    QList<int> tops{popup->y()};
    // No event loop runs here, so the timer cannot fire by itself and each move comes from the
    // explicit call. The cap of 100 ends the loop if the timer never stops.
    while (popup->Timer.isActive() && tops.size() < 100) {
        popup->TimerTimer();
        tops.append(popup->y());
    }
    // The way from 10 below the screen to 355 above its bottom is 365 pixels, no multiple of ten.
    // After 36 steps the window is still 5 short, and the 37th carries it 5 past the target.
    EXPECT_EQ(tops.last(), popup->TargetTop() - 5);
    EXPECT_EQ(tops[1] - tops[0], -10);
    // A page that completes again re-applies its styles; the timer stops at once.
    popup->WebBrowserDocumentComplete();
    popup->TimerTimer();
    EXPECT_FALSE(popup->Timer.isActive());
    EXPECT_EQ(popup->y(), popup->TargetTop() - 5);
    EXPECT_EQ(popup->WebBrowser->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(popup->WebBrowser->document()->documentMargin(), 0);

    popup->close();
    // Closing only posts the deletion, and no event loop is running to carry it out, so it is sent
    // by hand. The raw pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "freed when closed";
}

TEST_F(PopupTest, PageComesThroughTheDownloaderWithoutScriptsAndOpensOnlyWebLinks)
{
    m_server.setRoute("/pic.png", Route::ok(pngOf(Qt::red)));
    m_server.setRoute("/news.html",
                      Route::ok("<html><body><script>document.write('evil')</script><p>today</p>"
                                "<img src=\"pic.png\"><img src=\"file:///etc/passwd\"></body></html>"));
    TFormPopup popup(config("[news]\r\nHeight=300\r\n"), m_server.url(QStringLiteral("/news.html")), m_urls);
    EXPECT_EQ(popup.width(), 420);
    // The timer starts only once a page is shown, which makes it the sign that the download has
    // arrived.
    ASSERT_TRUE(waitUntil([&popup] { return popup.Timer.isActive(); }));
    EXPECT_TRUE(popup.WebBrowser->toPlainText().contains(QStringLiteral("today")));
    EXPECT_FALSE(popup.WebBrowser->toPlainText().contains(QStringLiteral("evil")));
    const QUrl picture(m_server.url(QStringLiteral("/pic.png")));
    ASSERT_TRUE(waitUntil([&popup, &picture] {
        return popup.WebBrowser->loadResource(QTextDocument::ImageResource, picture).isValid();
    }));
    for (const QByteArray& request : m_server.requests())
        EXPECT_FALSE(request.contains("passwd"));

    // The signals stand in for clicks. The first two addresses must leave no entry in the opener,
    // while the relative one is resolved against the page's own address.
    Q_EMIT popup.WebBrowser->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    Q_EMIT popup.WebBrowser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    Q_EMIT popup.WebBrowser->anchorClicked(QUrl(QStringLiteral("more.html")));
    EXPECT_EQ(m_urls.opened(), QStringList{m_server.url(QStringLiteral("/more.html"))});
}

TEST_F(PopupTest, LocalFilesNamedByThePageAreNeverRead)
{
    // A valid picture that does exist, so that a missing resource below can only mean it was
    // refused, not that it could not be decoded.
    const QString local = m_dir.filePath(QStringLiteral("local.png"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(Qt::green));
    file.close();
    TFormPopup popup(config({}), {}, m_urls);
    popup.ShowPage(QStringLiteral("<p>x</p><img src=\"%1\"><img src=\"local.png\"><img src=\"%2\">")
                       .arg(QUrl::fromLocalFile(local).toString(), local)
                       .toUtf8());
    QTextDocument* page = popup.WebBrowser->document();
    // The same file is asked for in three spellings: a file address, a relative name and a bare
    // path without a scheme.
    for (const QUrl& name : {QUrl::fromLocalFile(local), QUrl(QStringLiteral("local.png")), QUrl(local)})
        EXPECT_FALSE(page->resource(QTextDocument::ImageResource, name).isValid())
            << name.toString().toStdString();
    EXPECT_EQ(popup.runningJobs(), 0) << "nothing to fetch";
}

TEST_F(PopupTest, PageTooLargeLeavesThePopUpWaiting)
{
    m_server.setRoute("/news.html", Route::ok(QByteArray(5 * 1024 * 1024, 'x')));
    TFormPopup popup(config({}), m_server.url(QStringLiteral("/news.html")), m_urls);
    // The timer has to stay off in this test, so the end of the download is seen from the job
    // count instead.
    ASSERT_TRUE(waitUntil([&popup] { return popup.runningJobs() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup.Timer.isActive());
    EXPECT_TRUE(popup.WebBrowser->toPlainText().isEmpty());
}

TEST_F(PopupTest, SizeBeyondTheScreenOrBelowOnePixelIsTheDefault)
{
    // Values out of range are not clamped to the nearest limit: 100000 gives the default width of
    // 420 and 0 the default height of 300.
    TFormPopup popup(config("[news]\r\nWidth=100000\r\nHeight=0\r\n"), {}, m_urls);
    EXPECT_EQ(popup.width(), 420);
    EXPECT_EQ(popup.height(), 300);
}

QByteArray pageNaming(int pictures)
{
    QByteArray html = "<html><body><p>today</p>";
    for (int i = 0; i < pictures; ++i)
        html += "<img src=\"p" + QByteArray::number(i) + ".png\">";
    return html + "</body></html>";
}

int requestsFor(const TestHttpServer& server, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& request : server.requests())
        count += request.startsWith("GET " + prefix) ? 1 : 0;
    return count;
}

TEST_F(PopupTest, PicturesComeAtMostSixtyFourAPageAndTheBatchIsLaidOutOnce)
{
    for (int i = 0; i < 70; ++i)
        m_server.setRoute("/p" + QByteArray::number(i) + ".png", Route::ok(pngOf(Qt::red)));
    m_server.setRoute("/news.html", Route::ok(pageNaming(70)));
    TFormPopup popup(config({}), m_server.url(QStringLiteral("/news.html")), m_urls);
    // With so long a delay, the second layout counted below has to come from the pictures being
    // finished, not from the delay running out.
    popup.setRelayoutDelay(60000);
    ASSERT_TRUE(waitUntil([&popup] { return popup.Timer.isActive(); }));
    // Only meaningful after the wait for the timer: the page is in by then, so a count of zero
    // means the pictures are done as well.
    ASSERT_TRUE(waitUntil([&popup] { return popup.runningJobs() == 0; }));
    QCoreApplication::processEvents();

    EXPECT_EQ(requestsFor(m_server, "/p"), TFormPopup::MaxPicturesPerPage);
    EXPECT_EQ(popup.layoutCount(), 2) << "the page, then one batch of pictures";
    const QUrl first(m_server.url(QStringLiteral("/p0.png")));
    const QUrl last(m_server.url(QStringLiteral("/p63.png")));
    const QUrl beyond(m_server.url(QStringLiteral("/p64.png")));
    EXPECT_TRUE(popup.WebBrowser->document()->resource(QTextDocument::ImageResource, first).isValid());
    EXPECT_TRUE(popup.WebBrowser->document()->resource(QTextDocument::ImageResource, last).isValid());
    EXPECT_FALSE(popup.WebBrowser->document()->resource(QTextDocument::ImageResource, beyond).isValid());
}

int threadsOfThisProcess()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A page naming 500 pictures on a server that never answers: four downloads wait, the rest queue
// without a thread each, the window goes on taking keys, and closing it does not wait for the server.
TEST_F(PopupTest, ManyPicturesOnASilentServerTakeFourThreadsAndLeaveTheWindowAnswering)
{
    for (int i = 0; i < 500; ++i)
        m_server.setRoute("/p" + QByteArray::number(i) + ".png", Route::faulty(TestHttpServer::Fault::Stall));
    m_server.setRoute("/news.html", Route::ok(pageNaming(500)));
    QLineEdit typing;
    typing.show();
    QElapsedTimer closing;
    {
        TFormPopup popup(config({}), m_server.url(QStringLiteral("/news.html")), m_urls);
        ASSERT_TRUE(
            waitUntil([this] { return requestsFor(m_server, "/p") == TFormPopup::MaxPictureDownloads; }));
        QTest::keyClicks(&typing, QStringLiteral("600000"));
        EXPECT_EQ(typing.text(), QStringLiteral("600000"));
        // Keeps the event loop running for a while, so that a fifth request would have the time to
        // show up.
        QTest::qWait(200);
        EXPECT_EQ(requestsFor(m_server, "/p"), TFormPopup::MaxPictureDownloads);
        EXPECT_EQ(popup.runningJobs(), TFormPopup::MaxPictureDownloads);
        EXPECT_LT(threadsOfThisProcess(), 20);
        // Started as the last step of the block, so the time measured is that of the pop-up's
        // destructor, with four requests still stalled.
        closing.start();
    }
    EXPECT_LT(closing.elapsed(), 3000);
}

class AdvertRotationTest : public PopupTest
{
protected:
    struct Shown
    {
        QRgb colour;
        QString link;
    };

    // Connects before start so that no early change is missed, then waits until every download has
    // ended. The list is therefore complete when a test makes its first tick.
    std::unique_ptr<AdvertRotation> rotation(const QByteArray& list, const QString& defaultPicture = {})
    {
        m_server.setRoute("/ad.txt", Route::ok(list));
        auto made = std::make_unique<AdvertRotation>(m_server.url(QStringLiteral("/ad.txt")),
                                                     m_dir.filePath(QStringLiteral("temp")), defaultPicture,
                                                     QStringLiteral("http://c/community/kaihu"), m_urls);
        QObject::connect(made.get(), &AdvertRotation::advertChanged, made.get(),
                         [this](const QPixmap& picture, const QString& link) {
                             m_shown.append({picture.toImage().pixel(0, 0), link});
                         });
        made->start();
        AdvertRotation* raw = made.get();
        EXPECT_TRUE(waitUntil([raw] { return raw->runningJobs() == 0; }));
        QCoreApplication::processEvents();
        return made;
    }

    QList<Shown> m_shown;
};

TEST_F(AdvertRotationTest, PictureThatIsNoImageIsSkippedAndTheOthersAlternate)
{
    m_server.setRoute("/p0", Route::ok(pngOf(Qt::red)));
    m_server.setRoute("/p1", Route::ok("<html>not found</html>"));
    m_server.setRoute("/p2", Route::ok(pngOf(Qt::blue)));
    const QByteArray list =
        QStringLiteral(R"json([{"image":"%1","link":"http://l/0"},{"image":"%2","link":"http://l/1"},
        {"image":"%3","link":"javascript:alert(2)"}])json")
            .arg(m_server.url(QStringLiteral("/p0")), m_server.url(QStringLiteral("/p1")),
                 m_server.url(QStringLiteral("/p2")))
            .toLatin1();
    const std::unique_ptr<AdvertRotation> adverts = rotation(list);
    EXPECT_EQ(adverts->Timer.interval(), 10000);
    EXPECT_TRUE(adverts->Timer.isActive());
    // The entry with the broken picture still counts in the list; it is passed over only when its
    // turn comes.
    ASSERT_EQ(adverts->Advertisement().Count(), 3);
    EXPECT_EQ(adverts->AdvertLink(), QStringLiteral("http://c/community/kaihu"));
    // Before the first tick this opens the default link. The ticks then show red, blue (skipping
    // entry 1) and red again after wrapping round, so four calls open three links, as blue's is
    // refused.
    adverts->openCurrent();
    for (int tick = 0; tick < 3; ++tick) {
        adverts->TimerTimer();
        adverts->openCurrent();
    }
    ASSERT_EQ(m_shown.size(), 3);
    EXPECT_EQ(m_shown[0].colour, QColor(Qt::red).rgb());
    EXPECT_EQ(m_shown[1].colour, QColor(Qt::blue).rgb());
    EXPECT_EQ(m_shown[2].colour, QColor(Qt::red).rgb());
    EXPECT_EQ(m_shown[1].link, QStringLiteral("javascript:alert(2)"));
    EXPECT_EQ(m_urls.opened(), (QStringList{QStringLiteral("http://c/community/kaihu"),
                                            QStringLiteral("http://l/0"), QStringLiteral("http://l/0")}))
        << "the javascript: link is never opened";
}

TEST_F(AdvertRotationTest, EmptyListKeepsTheDefaultPictureAndLink)
{
    const QString defaultPicture = m_dir.filePath(QStringLiteral("DefaultAd.png"));
    QFile file(defaultPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngOf(Qt::green));
    file.close();
    const std::unique_ptr<AdvertRotation> adverts = rotation("[]", defaultPicture);
    adverts->TimerTimer();
    // One change in all: the default picture is announced once, and a tick with an empty list adds
    // nothing.
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown[0].colour, QColor(Qt::green).rgb());
    EXPECT_EQ(adverts->AdvertLink(), QStringLiteral("http://c/community/kaihu"));
}

} // namespace
} // namespace morlix::test
