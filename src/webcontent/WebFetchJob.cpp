/*
 * Works through a queue of addresses on a background thread, delivering one Fetched per address
 * and a closing QueueDone. The single-address constructor fills a queue of its own, so run() has
 * one loop for both cases.
 */
#include "webcontent/WebFetchJob.h"

#include "common/CancelToken.h"
#include "service/vurHTTP.h"

namespace morlix {

void WebFetchQueue::add(const QString& address)
{
    const std::lock_guard lock(m_mutex);
    m_waiting.append(address);
}

std::optional<QString> WebFetchQueue::take()
{
    // Looking and removing happen under one lock, so two jobs sharing the queue cannot take the
    // same address.
    const std::lock_guard lock(m_mutex);
    if (m_waiting.isEmpty())
        return std::nullopt;
    return m_waiting.takeFirst();
}

WebFetchJob::WebFetchJob(QString url, qsizetype maxSize)
    : m_queue(std::make_shared<WebFetchQueue>()), m_maxSize(maxSize)
{
    m_queue->add(url);
}

WebFetchJob::WebFetchJob(std::shared_ptr<WebFetchQueue> queue, qsizetype maxSize)
    : m_queue(std::move(queue)), m_maxSize(maxSize)
{
}

void WebFetchJob::run(CancelToken& cancel)
{
    TzypHTTP downloader(TransferPolicy::download(), &cancel);
    while (!cancel.isCanceled()) {
        const std::optional<QString> url = m_queue->take();
        if (!url)
            break;
        const TzypHTTP::TextDownload got = downloader.DownloadToText(*url, m_maxSize);
        // Checked again because a cancel during the download must not be reported as a failed
        // fetch.
        if (cancel.isCanceled())
            break;
        deliver(&WebFetchJob::Fetched, *url, got.ok, got.ok ? got.text : QByteArray(),
                got.ok ? TransferFailure::None : downloader.LastFailure(),
                got.ok ? QString() : downloader.LastError());
    }
    deliver(&WebFetchJob::QueueDone);
}

} // namespace morlix
