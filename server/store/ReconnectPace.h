#pragma once

#include <QtGlobal>

#include <algorithm>

namespace morlix::server {

// When to try a broken connection again after an attempt failed: not before `minimumGapMs`, nor before
// three times as long as the failed attempt took. A database server that is restarting refuses at once,
// so attempts come every minimumGapMs; a host that does not answer holds each attempt up to libpq's
// connect_timeout, the process serves nothing else meanwhile, and the longer gap leaves it most of its
// time for what needs no database (quotes, tracking links).
class ReconnectPace
{
public:
    explicit ReconnectPace(qint64 minimumGapMs) : m_minimumGapMs(minimumGapMs) {}

    bool due(qint64 nowMs) const
    {
        return !m_failed || nowMs - m_failedAtMs >= std::max(m_minimumGapMs, 3 * m_tookMs);
    }
    void failed(qint64 startedMs, qint64 endedMs)
    {
        m_failed = true;
        m_failedAtMs = endedMs;
        m_tookMs = endedMs - startedMs;
    }
    void succeeded() { m_failed = false; }

private:
    qint64 m_minimumGapMs;
    bool m_failed = false;
    qint64 m_failedAtMs = 0;
    qint64 m_tookMs = 0;
};

} // namespace morlix::server
