#pragma once

#include "common/WorkerThreads.h"
#include "webcontent/AdUnit.h"

#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QTimer>

namespace morlix {

class UrlOpener;

// The adverts of the order pages: downloads the advert list once, then every 10 s shows the next
// stored picture with its link. A picture that does not load as an image is skipped, never shown
// broken; until one loads the default picture and link stay.
class AdvertRotation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AdvertRotation)

public:
    static constexpr int IntervalMs = 10000;

    // listUrl: [URL] ad; folder: where the pictures are stored (the program folder's temp/);
    // defaultPicture: the picture shown first ("DefaultAd.jpg" in the program folder); defaultLink:
    // the community site's account-opening page.
    AdvertRotation(QString listUrl, QString folder, QString defaultPicture, QString defaultLink,
                   UrlOpener& urls, QObject* parent = nullptr);

    // Connect to advertChanged first: shows the default picture, starts the download and the timer.
    void start();
    // One tick of the rotation.
    void TimerTimer();
    // A click on an advert picture: opens the link shown, when it is an http or https address.
    void openCurrent();

    const QString& AdvertLink() const { return m_link; }
    TAdvertisement& Advertisement() { return m_adverts; }
    // Download jobs still running.
    int runningJobs() const { return m_jobs.count(); }

    QTimer Timer;

Q_SIGNALS:
    void advertChanged(const QPixmap& picture, const QString& link);

private:
    const QString m_listUrl;
    const QString m_folder;
    const QString m_defaultPicture;
    UrlOpener& m_urls;
    QString m_link;
    TAdvertisement m_adverts;
    QSet<QString> m_reportedBroken;
    WorkerThreads m_jobs;
};

} // namespace morlix
