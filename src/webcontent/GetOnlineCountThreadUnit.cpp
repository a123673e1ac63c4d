/*
 * Asks a server for its user count in a single download and delivers the number with the server's
 * index when it is above 0.
 */
#include "webcontent/GetOnlineCountThreadUnit.h"

#include "common/CancelToken.h"
#include "service/vurHTTP.h"

namespace morlix {

// The path is appended as it stands, so serverIp has to end with a slash.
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
    // "MORLIX: 42" gives 42, while "MORLIX:42 users" fails the conversion and gives 0.
    const int count = reply.sliced(prefix.size()).trimmed().toInt(&ok, 10);
    return ok ? count : 0;
}

void TOnlineCountThread::run(CancelToken& cancel)
{
    TzypHTTP downloader(TransferPolicy::download(), &cancel);
    const TzypHTTP::TextDownload got = downloader.DownloadToText(m_countUrl);
    const int onlineCount = got.ok ? ParseOnlineCount(got.text) : 0;
    if (onlineCount > 0 && !cancel.isCanceled())
        deliver(&TOnlineCountThread::WM_ONLINE_COUNT, m_serverIndex, onlineCount);
}

} // namespace morlix
