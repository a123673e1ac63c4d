/*
 * Keeps the outcome of one list's polls and turns it into the status text and a staleness test. A
 * good poll wipes the noted failure, while a failed one leaves the last good time and server
 * standing, so the text can show both.
 */
#include "marketdata/QuotePollStatus.h"

#include "common/Clock.h"

#include <QDateTime>

namespace morlix {

QuotePollStatus::QuotePollStatus(const Clock& clock) : m_clock(clock) {}

void QuotePollStatus::pollEnded(bool ok, const QString& server, const QString& nextServer)
{
    if (ok) {
        m_lastGoodTick = m_clock.tickMs();
        m_lastGoodTime = m_clock.now().time();
        m_goodServer = server;
        m_failedServer.clear();
        m_nextServer.clear();
        return;
    }
    m_failedServer = server;
    m_nextServer = nextServer;
}

QString QuotePollStatus::text() const
{
    QString text = m_lastGoodTick
                       ? QStringLiteral("行情最后刷新 %1，来自 %2")
                             .arg(m_lastGoodTime.toString(QStringLiteral("hh:mm:ss")), m_goodServer)
                       : QStringLiteral("行情尚未刷新");
    if (!m_failedServer.isEmpty()) {
        // Equal names mean there was no other server to name, so only the failure is told.
        text += m_failedServer == m_nextServer
                    ? QStringLiteral("；%1 无应答").arg(m_failedServer)
                    : QStringLiteral("；%1 无应答，已换用 %2").arg(m_failedServer, m_nextServer);
    }
    return text;
}

bool QuotePollStatus::stale(qint64 intervalMs) const
{
    // With an interval of 5000 ms, rows turn stale after more than 15000 ms; exactly 15000 is
    // still current. Before the first good poll nothing is stale.
    return m_lastGoodTick && intervalMs > 0 &&
           m_clock.tickMs() - *m_lastGoodTick > staleIntervals * intervalMs;
}

} // namespace morlix
