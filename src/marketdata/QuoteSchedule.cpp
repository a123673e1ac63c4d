/*
 * Decides at each timer tick whether a poll starts and whether a running one is cancelled first.
 * tick only reads the idle flag and the time of the last poll. The owner's pollStarted and
 * pollEnded calls change them, so the wait restarts only through those calls.
 */
#include "marketdata/QuoteSchedule.h"

#include "common/Clock.h"
#include "common/TradingCalendar.h"

namespace morlix {

QuoteSchedule::QuoteSchedule(const Clock& clock, qint64 intervalMs, bool marketAlwaysOpen)
    : m_clock(clock), m_marketAlwaysOpen(marketAlwaysOpen), m_intervalMs(intervalMs),
      m_outsideHours(!inWindow())
{
}

bool QuoteSchedule::inWindow() const
{
    return m_marketAlwaysOpen || inQuoteWindow(m_clock.now());
}

QuoteSchedule::Decision QuoteSchedule::tick(bool hasItems)
{
    Decision decision;
    if (!hasItems)
        return decision;
    if (m_intervalMs >= 0 && m_clock.tickMs() - m_lastTick < m_intervalMs)
        return decision;
    decision.cancelRunning = !m_idle;
    if (inWindow()) {
        if (m_outsideHours) {
            m_outsideHours = false;
            m_offHoursPolls = 0;
        }
        decision.startPoll = true;
        return decision;
    }
    // Leaving the window refills the allowance, so up to 10 polls follow the close.
    if (!m_outsideHours) {
        m_outsideHours = true;
        m_offHoursPolls = 0;
    }
    if (m_offHoursPolls >= offHoursPollLimit)
        return decision;
    ++m_offHoursPolls;
    decision.startPoll = true;
    return decision;
}

void QuoteSchedule::pollStarted()
{
    m_lastTick = m_clock.tickMs();
    m_idle = false;
}

void QuoteSchedule::pollEnded(bool current)
{
    // The late end of a replaced poll must not mark its successor idle.
    if (!current)
        return;
    m_idle = true;
    m_lastTick = m_clock.tickMs();
}

} // namespace morlix
