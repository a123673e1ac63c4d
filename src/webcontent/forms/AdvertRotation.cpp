/*
 * Feeds the order pages with advert pictures: a background job appends stored records to m_adverts
 * while a timer draws the next one and emits it with its link. m_link follows the picture shown,
 * and openCurrent() opens it.
 */
#include "webcontent/forms/AdvertRotation.h"

#include "common/WebAddress.h"
#include "webcontent/AdThreadUnit.h"

namespace morlix {

AdvertRotation::AdvertRotation(QString listUrl, QString folder, QString defaultPicture, QString defaultLink,
                               UrlOpener& urls, QObject* parent)
    : QObject(parent), m_listUrl(std::move(listUrl)), m_folder(std::move(folder)),
      m_defaultPicture(std::move(defaultPicture)), m_urls(urls), m_link(std::move(defaultLink))
{
    Timer.setInterval(IntervalMs);
    connect(&Timer, &QTimer::timeout, this, &AdvertRotation::TimerTimer);
}

void AdvertRotation::start()
{
    const QPixmap picture(m_defaultPicture);
    // Without a default picture no signal goes out, yet m_link still holds the default link.
    if (!picture.isNull())
        Q_EMIT advertChanged(picture, m_link);
    auto job = std::make_unique<TAdThread>(m_listUrl, m_folder);
    BackgroundJob::deliverTo(job.get(), &TAdThread::AdvertStored, this,
                             [this](const TAdvertisementRec& record) { m_adverts.Append(record); });
    m_jobs.start(std::move(job));
    Timer.start();
}

void AdvertRotation::TimerTimer()
{
    // Each advert gets at most one try per tick, so a list of broken pictures cannot loop forever.
    // With three adverts and number 1 broken, the ticks show 0, 2, 0. An empty list leaves the
    // current advert in place.
    for (int tried = 0; tried < m_adverts.Count(); ++tried) {
        const std::optional<TAdvertisementRec> record = m_adverts.Next();
        if (!record || record->LocalFile.isEmpty())
            return;
        const QPixmap picture(record->LocalFile);
        if (!picture.isNull()) {
            m_link = record->LinkUrl;
            Q_EMIT advertChanged(picture, m_link);
            return;
        }
        // The rotation comes back to a broken file in every round, so each file is logged once
        // only.
        if (!m_reportedBroken.contains(record->LocalFile)) {
            m_reportedBroken.insert(record->LocalFile);
            qWarning("Advert picture %s from %s is not an image; skipped", qUtf8Printable(record->LocalFile),
                     qUtf8Printable(record->ImageUrl.left(200)));
        }
    }
}

void AdvertRotation::openCurrent()
{
    if (!m_link.isEmpty())
        openWebAddress(m_urls, m_link);
}

} // namespace morlix
