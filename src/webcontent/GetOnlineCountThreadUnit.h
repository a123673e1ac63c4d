#pragma once

#include "common/BackgroundJob.h"

#include <QByteArrayView>
#include <QString>

namespace morlix {

// Asks one application server how many users are online, once. A count above 0 is reported by the
// signal WM_ONLINE_COUNT; anything else (no answer, an error page, a count of 0) reports nothing.
class TOnlineCountThread final : public BackgroundJob
{
    Q_OBJECT

public:
    // serverIp is the server's base address (its Ip entry); the count is asked at
    // serverIp + "client/online.asp". serverIndex is its position in the server list.
    TOnlineCountThread(const QString& serverIp, int serverIndex);
    Q_DISABLE_COPY_MOVE(TOnlineCountThread)

    int ServerIndex() const { return m_serverIndex; }
    const QString& CountUrl() const { return m_countUrl; }

    // The count in a reply "MORLIX:" + decimal count (prefix in capitals, blanks around the number
    // ignored); 0 for anything else.
    static int ParseOnlineCount(QByteArrayView reply);

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted on the job's thread when it ends with a count above 0; connect queued with the
    // receiver as context, so it arrives on the receiver's thread.
    void WM_ONLINE_COUNT(int serverIndex, int onlineCount);

private:
    const QString m_countUrl;
    const int m_serverIndex;
};

} // namespace morlix
