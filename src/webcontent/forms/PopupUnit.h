#pragma once

#include "common/WorkerThreads.h"
#include "webcontent/WebFetchJob.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace morlix {

class UrlOpener;

// A text browser that loads nothing by itself: pictures come from the pop-up's downloads, links go
// to the user's browser, and nothing else (style sheets, frames) is fetched.
class NewsBrowser final : public QTextBrowser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewsBrowser)

public:
    explicit NewsBrowser(QWidget* parent = nullptr);

    void setPageUrl(const QUrl& page) { m_page = page; }
    const QUrl& pageUrl() const { return m_page; }
    void addPicture(const QUrl& address, const QImage& picture);
    QVariant loadResource(int type, const QUrl& name) override;

Q_SIGNALS:
    // A picture of the page that has not been fetched yet.
    void pictureWanted(const QUrl& address);

private:
    QUrl m_page;
    QHash<QUrl, QImage> m_pictures;
    QSet<QUrl> m_wanted;
};

// The news pop-up: a stay-on-top tool window with the news page, which slides up from below the
// bottom right corner of the screen, 10 pixels every 20 ms, to TargetTop. It shows itself (still out
// of sight) when its page is in, never closes by itself and is freed when the user closes it.
// A page's pictures are fetched by at most MaxPictureDownloads jobs at a time, at most
// MaxPicturesPerPage of them, each up to the picture policy's size limit; the page is laid out again once the
// pictures asked for are all in, or RelayoutDelayMs after the first of a batch arrived.
class TFormPopup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFormPopup)

public:
    static constexpr int StepPixels = 10;
    static constexpr int StepMs = 20;
    static constexpr int MaxPictureDownloads = 4;
    static constexpr int MaxPicturesPerPage = 64;
    static constexpr int RelayoutDelayMs = 500;

    // configPath: config.ini with [news] Width and Height; newsUrl: the page ([URL] news).
    TFormPopup(const QString& configPath, const QString& newsUrl, UrlOpener& urls, QWidget* parent = nullptr);
    ~TFormPopup() override;

    int TargetTop() const { return m_targetTop; }
    // Shows a page as the browser would once it arrived: scripts dropped, margins and scroll bars
    // stripped, then the slide starts.
    void ShowPage(const QByteArray& html);
    void WebBrowserDocumentComplete();
    void TimerTimer();
    // Downloads of the page and its pictures still running.
    int runningJobs() const { return m_jobs.count(); }
    // How often the page was laid out: once when it came, then once per batch of pictures.
    int layoutCount() const { return m_layoutCount; }
    void setRelayoutDelay(int ms) { m_relayout.setInterval(ms); }

    NewsBrowser* WebBrowser;
    QTimer Timer;

private:
    void FormCreate(const QString& configPath);
    void fetchPicture(const QUrl& address);
    void startPictureJobs();
    void fetched(const QString& address, bool ok, const QByteArray& body, TransferFailure failure,
                 const QString& error);
    void pictureDone();
    void layOut();
    void linkClicked(const QUrl& link);

    UrlOpener& m_urls;
    const QString m_newsUrl;
    int m_targetTop = 0;
    QString m_html;
    int m_layoutCount = 0;
    const std::shared_ptr<WebFetchQueue> m_pictureQueue;
    int m_picturesAsked = 0;
    // Asked for and neither in nor failed yet.
    int m_picturesPending = 0;
    int m_picturesSinceLayout = 0;
    int m_pictureJobs = 0;
    QTimer m_relayout;
    // Declared last: its destructor cancels and joins the downloads before anything above goes.
    WorkerThreads m_jobs;
};

} // namespace morlix
