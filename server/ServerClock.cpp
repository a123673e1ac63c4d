#include "ServerClock.h"

#include "store/SettingsStore.h"

namespace morlix::server {

QDateTime ServerClock::now() const
{
    return m_base.now().addMSecs(offsetMs());
}

qint64 ServerClock::tickMs() const
{
    return m_base.tickMs();
}

qint64 ServerClock::offsetMs() const
{
    const qint64 tick = m_base.tickMs();
    if (m_offsetReadAtTick < 0 || tick - m_offsetReadAtTick >= 1000) {
        // While the database cannot be read the clock keeps its offset: falling back to the system's
        // time would move the market's day.
        m_offsetMs = SettingsStore(m_db).clockOffsetMs().value_or(m_offsetMs);
        m_offsetReadAtTick = tick;
    }
    return m_offsetMs;
}

} // namespace morlix::server
