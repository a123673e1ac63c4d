#include "webcontent/GetOnlineCountThreadUnit.h"

#include "webcontent/vurHTTP.h"

#include <exception>

namespace morlix {

TOnlineCountThread::TOnlineCountThread(const QString& serverIp, int serverIndex)
    : m_countUrl(serverIp + QStringLiteral("client/online.asp")), m_serverIndex(serverIndex)
{
}

int TOnlineCountThread::ParseOnlineCount(QByteArrayView reply)
{
    constexpr QByteArrayView prefix = "MORLIX:";
    if (!reply.startsWith(prefix))
        return 0;
    bool ok = false;
    const int count = reply.sliced(prefix.size()).trimmed().toInt(&ok, 10);
    return ok ? count : 0;
}

void TOnlineCountThread::work()
{
    int onlineCount = 0;
    try {
        TzypHTTP downloader(1);
        if (!beginDownload(downloader))
            return;
        const TzypHTTP::TextDownload got = downloader.DownloadToText(m_countUrl);
        endDownload();
        if (got.ok)
            onlineCount = ParseOnlineCount(got.text);
    } catch (const std::exception&) {
        endDownload();
        return;
    }
    if (onlineCount > 0 && !isCanceled())
        Q_EMIT WM_ONLINE_COUNT(m_serverIndex, onlineCount);
}

} // namespace morlix
