#include "webcontent/WebFetchJob.h"

#include "common/CancelToken.h"
#include "webcontent/vurHTTP.h"

namespace morlix {

WebFetchJob::WebFetchJob(QString url) : m_url(std::move(url)) {}

void WebFetchJob::run(CancelToken& cancel)
{
    TzypHTTP downloader(1, &cancel);
    const TzypHTTP::TextDownload got = downloader.DownloadToText(m_url);
    if (cancel.isCanceled())
        return;
    Q_EMIT Fetched(m_url, got.ok, got.ok ? got.text : QByteArray(),
                   got.ok ? QString() : downloader.LastError());
}

} // namespace morlix
