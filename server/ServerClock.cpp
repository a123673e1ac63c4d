#include "ServerClock.h"

#include "store/SettingsStore.h"

namespace morlix::server {

QDateTime ServerClock::now() const
{
    return SystemClock::instance().now().addMSecs(offsetMs());
}

qint64 ServerClock::tickMs() const
{
    return SystemClock::instance().tickMs();
}

qint64 ServerClock::offsetMs() const
{
    const qint64 tick = SystemClock::instance().tickMs();
    if (m_offsetReadAtTick < 0 || tick - m_offsetReadAtTick >= 1000) {
        // While the database cannot be read the clock keeps its offset: falling back to the system's
        // time would move the market's day.
        m_offsetMs = SettingsStore(m_db).clockOffsetMs().value_or(m_offsetMs);
        m_offsetReadAtTick = tick;
    }
    return m_offsetMs;
}

} // namespace morlix::server
