#pragma once

#include <QString>
#include <QTime>

#include <optional>

namespace morlix {

class Clock;

// What the quote area's status line says about one polled list: when the last good poll ended and
// which quote server answered it, and a failover since then. Rows whose last good poll is more than
// three intervals old are stale: they are drawn greyed rather than looking current.
class QuotePollStatus
{
public:
    static constexpr int staleIntervals = 3;

    explicit QuotePollStatus(const Clock& clock);

    // `server` answered or failed; after a failure `nextServer` is the one now in use.
    void pollEnded(bool ok, const QString& server, const QString& nextServer);
    QString text() const;
    bool stale(qint64 intervalMs) const;

private:
    const Clock& m_clock;
    std::optional<qint64> m_lastGoodTick;
    QTime m_lastGoodTime;
    QString m_goodServer;
    QString m_failedServer;
    QString m_nextServer;
};

} // namespace morlix
