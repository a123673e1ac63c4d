/*
 * Slows down repeated failed sign-ins with two tables of failure counts, one by account name and
 * one by address. waitMs() asks both and returns the longer wait, failed() adds to both, and
 * succeeded() clears the name alone. Times come from the clock's ticks, and failed() sweeps old
 * entries as it goes.
 */
#include "http/SignInThrottle.h"

#include "common/Clock.h"

#include <algorithm>

namespace morlix::server {

namespace {

// Above this many remembered names or addresses, the old ones are swept out.
constexpr qsizetype sweepAbove = 10'000;
// And above this many after a sweep, all are forgotten: memory stays bounded whatever a client sends.
constexpr qsizetype hardCap = 200'000;

} // namespace

qint64 SignInThrottle::waitOf(const Failures* failures, int free) const
{
    if (!failures || failures->count < free)
        return 0;
    const qint64 now = m_clock.tickMs();
    if (now - failures->lastMs >= m_limits.forgetAfterMs)
        return 0;
    // With the default limits, 5 failures of a name wait 30 s, 7 wait 120 s, and from 12 on the
    // one-hour cap holds. Stopping the shift at 20 keeps it from overflowing under such limits.
    const int beyond = std::min(failures->count - free, 20);
    const qint64 wait = std::min(m_limits.firstWaitMs << beyond, m_limits.maxWaitMs);
    return std::max<qint64>(0, failures->lastMs + wait - now);
}

qint64 SignInThrottle::waitMs(const QByteArray& name, const QString& address)
{
    const auto byName = m_byName.constFind(name);
    const auto byAddress = m_byAddress.constFind(address.toLatin1());
    return std::max(
        waitOf(byName == m_byName.cend() ? nullptr : &*byName, m_limits.freeFailuresPerAccount),
        waitOf(byAddress == m_byAddress.cend() ? nullptr : &*byAddress, m_limits.freeFailuresPerAddress));
}

void SignInThrottle::failed(const QByteArray& name, const QString& address)
{
    const qint64 now = m_clock.tickMs();
    for (auto [table, key] : {std::pair{&m_byName, name}, std::pair{&m_byAddress, address.toLatin1()}}) {
        // Sweeps before the entry is looked up, since removing or clearing entries afterwards
        // would leave the reference below dangling.
        forgetOld(*table);
        Failures& failures = (*table)[key];
        if (now - failures.lastMs >= m_limits.forgetAfterMs)
            failures.count = 0;
        ++failures.count;
        failures.lastMs = now;
    }
}

void SignInThrottle::succeeded(const QByteArray& name)
{
    m_byName.remove(name);
}

void SignInThrottle::forgetOld(QHash<QByteArray, Failures>& table)
{
    if (table.size() < sweepAbove)
        return;
    const qint64 now = m_clock.tickMs();
    table.removeIf([&](const auto& entry) { return now - entry.value().lastMs >= m_limits.forgetAfterMs; });
    if (table.size() >= hardCap)
        table.clear();
}

} // namespace morlix::server
