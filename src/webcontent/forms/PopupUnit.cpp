/*
 * Shows a news page in a small window that slides up from below the screen. The page is fetched in
 * the background, stripped of scripts and laid out; laying it out makes the browser ask for
 * pictures, which a few jobs fetch from a shared queue. Arrived pictures are stored in the browser
 * and the kept HTML is set again so that they appear. The counters for asked, pending and running
 * work are changed by the window's own methods, which decide from them when to start a job or lay
 * out again.
 */
#include "webcontent/forms/PopupUnit.h"

#include "common/ConfigRanges.h"
#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "common/WebAddress.h"
#include "service/vurHTTP.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QVBoxLayout>

namespace morlix {

namespace {

// The page's document asks only its browser for resources. QTextDocument's own loader would read a
// local file that the page names when the browser has nothing for it.
class NewsDocument final : public QTextDocument
{
public:
    // The browser is the parent and so deletes the document.
    explicit NewsDocument(NewsBrowser* browser) : QTextDocument(browser), m_browser(browser) {}
    Q_DISABLE_COPY_MOVE(NewsDocument)

    QVariant loadResource(int type, const QUrl& name) override { return m_browser->loadResource(type, name); }

private:
    NewsBrowser* const m_browser;
};

// Draws the page's pictures from what the document holds. It stands in for Qt's own picture handler,
// which reads a local file named by the page when the document has no such picture.
class NewsPictureHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit NewsPictureHandler(QObject* parent) : QObject(parent) {}
    Q_DISABLE_COPY_MOVE(NewsPictureHandler)

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const QTextImageFormat picture = format.toImageFormat();
        // With no picture yet the image is null and measures 0 by 0, so only a size given in the
        // page reserves room before the picture arrives.
        const QImage image = pictureOf(document, picture);
        // Each side is decided by itself: a 400 by 300 picture with only a width of 200 in the
        // page becomes 200 by 300.
        const qreal width = picture.hasProperty(QTextFormat::ImageWidth) ? picture.width() : image.width();
        const qreal height =
            picture.hasProperty(QTextFormat::ImageHeight) ? picture.height() : image.height();
        return {width, height};
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override
    {
        const QImage image = pictureOf(document, format.toImageFormat());
        if (!image.isNull())
            painter->drawImage(rect, image);
    }

private:
    static QImage pictureOf(QTextDocument* document, const QTextImageFormat& format)
    {
        // resource() turns to NewsDocument::loadResource for what the document does not hold, so
        // measuring or drawing a picture can be what asks for its download. An empty answer
        // converts to a null image.
        return document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
    }
};

} // namespace

NewsBrowser::NewsBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // The document is replaced first, because the picture handler is registered with the layout of
    // the document in use.
    setDocument(new NewsDocument(this));
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, new NewsPictureHandler(this));
    // Clicks then only emit anchorClicked, and the browser does not leave the page by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void NewsBrowser::addPicture(const QUrl& address, const QImage& picture)
{
    m_pictures.insert(address, picture);
}

QVariant NewsBrowser::loadResource(int type, const QUrl& name)
{
    // Other resources, such as style sheets, are answered with nothing and are not fetched.
    if (type != QTextDocument::ImageResource)
        return {};
    // Pictures are stored and looked up by full address: "img/a.png" on a page at /news/index.htm
    // becomes /news/img/a.png.
    const QUrl address = m_page.resolved(name);
    if (const auto found = m_pictures.constFind(address); found != m_pictures.constEnd())
        return found.value();
    // Every new layout asks again for pictures still absent; m_wanted keeps each address to one
    // request, including one whose download failed.
    if (isWebAddress(address.toString()) && !m_wanted.contains(address)) {
        m_wanted.insert(address);
        Q_EMIT pictureWanted(address);
    }
    return {};
}

TFormPopup::TFormPopup(const QString& configPath, const QString& newsUrl, UrlOpener& urls, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_urls(urls), m_newsUrl(newsUrl), m_pictureQueue(std::make_shared<WebFetchQueue>())
{
    // Closing deletes the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window appears on its own, so it must not take the keyboard focus from the one in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    WebBrowser = new NewsBrowser(this);
    WebBrowser->setPageUrl(QUrl(newsUrl));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);
    Timer.setInterval(StepMs);
    connect(&Timer, &QTimer::timeout, this, &TFormPopup::TimerTimer);
    connect(WebBrowser, &NewsBrowser::pictureWanted, this, &TFormPopup::fetchPicture);
    m_relayout.setSingleShot(true);
    m_relayout.setInterval(RelayoutDelayMs);
    connect(&m_relayout, &QTimer::timeout, this, &TFormPopup::layOut);
    connect(WebBrowser, &QTextBrowser::anchorClicked, this, &TFormPopup::linkClicked);
    // Comes last because it starts the page fetch, whose result needs the browser and the
    // connections made above.
    FormCreate(configPath);
}

TFormPopup::~TFormPopup() = default;

void TFormPopup::FormCreate(const QString& configPath)
{
    const Result<IniFile> loaded = IniFile::load(configPath);
    // A configuration that cannot be loaded is replaced by an empty one, and the window is still
    // set up.
    const IniFile config = loaded ? loaded.value() : IniFile();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const int width = readCheckedInteger(config, ConfigRanges::NewsWidth, area.width());
    const int height = readCheckedInteger(config, ConfigRanges::NewsHeight, area.height());
    resize(width, height);
    // The window starts 10 pixels below the screen's bottom edge and 10 from its right. On a 1024
    // by 768 screen, a 400 by 300 window starts at x 614, y 778 and rises towards a top of 418.
    move(area.width() - width - 10, area.height() + 10);
    m_targetTop = area.height() - height - 50;
    if (isWebAddress(m_newsUrl)) {
        auto job = std::make_unique<WebFetchJob>(m_newsUrl, TransferPolicy::download().limits.maxBytes);
        BackgroundJob::deliverTo(job.get(), &WebFetchJob::Fetched, this, &TFormPopup::fetched);
        m_jobs.start(std::move(job));
    } else if (!m_newsUrl.isEmpty())
        qWarning("News page not loaded, not an http or https address: %s",
                 qUtf8Printable(m_newsUrl.left(200)));
}

void TFormPopup::fetchPicture(const QUrl& address)
{
    // The count goes on rising past the limit, so this equality holds once and the warning is
    // logged once per window.
    if (m_picturesAsked == MaxPicturesPerPage) {
        qWarning("News pop-up: the page names more than %d pictures; the others are not fetched",
                 MaxPicturesPerPage);
    }
    if (m_picturesAsked++ >= MaxPicturesPerPage)
        return;
    // Counted before a job is started, since startPictureJobs() does nothing while no picture is
    // pending.
    ++m_picturesPending;
    m_pictureQueue->add(address.toString());
    startPictureJobs();
}

// A job ends when it finds the queue empty, and only this thread adds to the queue and counts the
// jobs, so an address added while a job is ending is taken by the next job started here.
void TFormPopup::startPictureJobs()
{
    // Each call starts one job at most, so the number of jobs grows with the pictures asked for
    // until it reaches the limit.
    if (m_pictureJobs >= MaxPictureDownloads || m_picturesPending == 0)
        return;
    auto job = std::make_unique<WebFetchJob>(m_pictureQueue, TransferPolicy::picture().limits.maxBytes);
    BackgroundJob::deliverTo(job.get(), &WebFetchJob::Fetched, this, &TFormPopup::fetched);
    BackgroundJob::deliverTo(job.get(), &WebFetchJob::QueueDone, this, [this] {
        // The ended job gives its place back before the next start is tried; otherwise the limit
        // would still count it.
        --m_pictureJobs;
        startPictureJobs();
    });
    ++m_pictureJobs;
    m_jobs.start(std::move(job));
}

void TFormPopup::fetched(const QString& address, bool ok, const QByteArray& body, TransferFailure failure,
                         const QString& error)
{
    // Page and pictures share this handler and are told apart by address alone.
    const bool page = address == m_newsUrl;
    if (!ok) {
        // An oversized reply was logged where it was refused.
        if (failure != TransferFailure::TooLarge)
            qWarning("News pop-up, %s: %s", qUtf8Printable(address.left(200)), qUtf8Printable(error));
    } else if (page) {
        ShowPage(body);
        return;
    } else if (const QImage picture = QImage::fromData(body); picture.isNull()) {
        qWarning("News pop-up, %s: not a picture", qUtf8Printable(address.left(200)));
    } else {
        WebBrowser->addPicture(QUrl(address), picture);
        ++m_picturesSinceLayout;
    }
    // A failed or unreadable picture is counted off too, or the pending count would never reach 0
    // and the final layout would not come at once.
    if (!page)
        pictureDone();
}

// Laid out again so that the pictures take their places: at once when the last one asked for is
// in, otherwise a little after the first of a batch, never once per picture.
void TFormPopup::pictureDone()
{
    --m_picturesPending;
    // Nothing new has been stored since the last layout, so laying out again would change nothing.
    if (m_picturesSinceLayout == 0)
        return;
    // If the last picture fails but an earlier one is still waiting to be shown, the layout is
    // done here all the same.
    if (m_picturesPending == 0)
        layOut();
    else if (!m_relayout.isActive())
        m_relayout.start();
}

void TFormPopup::layOut()
{
    // A layout done directly also covers what the timer was waiting for. Both are reset before
    // setHtml(), which starts the next batch.
    m_relayout.stop();
    m_picturesSinceLayout = 0;
    ++m_layoutCount;
    WebBrowser->setHtml(m_html);
}

void TFormPopup::ShowPage(const QByteArray& html)
{
    // The shortest match is taken, so text between two script elements survives, and the dot also
    // matches line ends for scripts of several lines.
    static const QRegularExpression scripts(QStringLiteral("<script\\b.*?</script\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    // Kept in a member because layOut() sets the same HTML again whenever pictures have arrived.
    m_html = fromGbk(html);
    m_html.remove(scripts);
    layOut();
    WebBrowserDocumentComplete();
}

void TFormPopup::WebBrowserDocumentComplete()
{
    WebBrowser->setFrameShape(QFrame::NoFrame);
    WebBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WebBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WebBrowser->document()->setDocumentMargin(0);
    WebBrowser->setContentsMargins(0, 0, 0, 0);
    // The window is first shown here, below the screen, once the page has its content; a page that
    // fails to load does not get this far.
    if (!isVisible())
        show();
    Timer.start();
}

void TFormPopup::TimerTimer()
{
    // The last step may pass the target by less than StepPixels, after which the timer stops.
    if (y() > m_targetTop)
        move(x(), y() - StepPixels);
    else
        Timer.stop();
}

void TFormPopup::linkClicked(const QUrl& link)
{
    // A relative link is completed with the page's address first, since openWebAddress() is given
    // the address as text without the page it came from.
    openWebAddress(m_urls, WebBrowser->pageUrl().resolved(link).toString());
}

} // namespace morlix

#include "PopupUnit.moc"
