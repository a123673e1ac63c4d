/*
 * Runs one background pass over the advert list: fetch the text, parse it, then download the
 * pictures one by one and deliver a record for each that was stored. One downloader, tied to the
 * cancel token, serves the whole run.
 */
#include "webcontent/AdThreadUnit.h"

#include "common/CancelToken.h"
#include "service/vurHTTP.h"

#include <QDir>

namespace morlix {

namespace {

QString withSlash(QString folder)
{
    // An empty folder stays empty; a slash added to it would turn the relative name "0.jpg" into
    // "/0.jpg".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

TAdThread::TAdThread(QString listUrl, QString folder)
    : m_listUrl(std::move(listUrl)), m_folder(withSlash(std::move(folder)))
{
}

void TAdThread::run(CancelToken& cancel)
{
    if (m_listUrl.isEmpty())
        return;
    TzypHTTP downloader(TransferPolicy::download(), &cancel);
    const TzypHTTP::TextDownload got = downloader.DownloadToText(m_listUrl);
    if (!got.ok)
        return;
    const AdvertList list = ParseAdvertList(got.text);
    if (!list.error.isEmpty())
        qWarning("Advert list %s: %s", qUtf8Printable(m_listUrl), qUtf8Printable(list.error));
    if (!m_folder.isEmpty())
        QDir().mkpath(m_folder);
    // The file name follows the list position, so with element 1 skipped the files are 0.jpg and
    // 2.jpg.
    for (qsizetype i = 0; i < list.entries.size() && !cancel.isCanceled(); ++i) {
        const AdvertListEntry& entry = list.entries.at(i);
        const QString file = m_folder + QString::number(i) + QStringLiteral(".jpg");
        const Result<bool> stored =
            downloader.DownloadToFile(entry.image, file, TransferPolicy::advert().limits.maxBytes);
        // An error result ends the whole run, while a plain false below passes over this element
        // only.
        if (!stored) {
            qWarning("Advert picture %s: %s", qUtf8Printable(file), qUtf8Printable(stored.error()));
            return;
        }
        if (stored.value())
            deliver(&TAdThread::AdvertStored, TAdvertisementRec{entry.image, entry.link, file});
    }
}

} // namespace morlix
