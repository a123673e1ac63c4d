#include "community/AddressQuota.h"

#include "common/Clock.h"

namespace morlix::server {

namespace {

// Above this many remembered addresses the spent windows are swept out, and above the cap after that
// all are forgotten, so that memory stays bounded whatever clients send.
constexpr qsizetype sweepAbove = 10'000;
constexpr qsizetype hardCap = 200'000;

} // namespace

bool AddressQuota::take(const QString& address)
{
    const qint64 now = m_clock.tickMs();
    if (m_uses.size() >= sweepAbove) {
        m_uses.removeIf([&](const auto& entry) { return now - entry.value().windowStartMs >= m_windowMs; });
        if (m_uses.size() >= hardCap)
            m_uses.clear();
    }
    const auto found = m_uses.find(address);
    if (found == m_uses.end() || now - found->windowStartMs >= m_windowMs) {
        m_uses.insert(address, Use{1, now});
        return true;
    }
    if (found->count >= m_perWindow)
        return false;
    ++found->count;
    return true;
}

} // namespace morlix::server
