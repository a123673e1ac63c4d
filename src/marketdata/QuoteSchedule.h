#pragma once

#include <QtGlobal>

namespace morlix {

class Clock;

// When one list's quotes are polled. A poll is due one interval after the last one ended (or
// started, while none has ended); inside the quote window (trading days 09:20-15:05, or always for a
// market that trades around the clock) every due tick polls, outside it at most 10 polls follow each
// crossing of the window's edge, in either direction.
// A poll still running when the next is due is cancelled first. The owner's timer calls tick about
// once a second and tells the schedule when a poll really started and when it ended.
class QuoteSchedule
{
public:
    static constexpr int offHoursPollLimit = 10;

    struct Decision
    {
        bool cancelRunning = false;
        bool startPoll = false;
    };

    // A negative interval never waits.
    QuoteSchedule(const Clock& clock, qint64 intervalMs, bool marketAlwaysOpen = false);

    // `hasItems`: the list has any item at all, its header included.
    Decision tick(bool hasItems);
    void pollStarted();
    // `current`: the ending poll is the last one started, not one cancelled and replaced since.
    void pollEnded(bool current);

    bool idle() const { return m_idle; }
    bool outsideHours() const { return m_outsideHours; }
    int offHoursPolls() const { return m_offHoursPolls; }
    void setInterval(qint64 intervalMs) { m_intervalMs = intervalMs; }

private:
    bool inWindow() const;

    const Clock& m_clock;
    const bool m_marketAlwaysOpen;
    qint64 m_intervalMs;
    qint64 m_lastTick = 0;
    bool m_idle = true;
    bool m_outsideHours;
    int m_offHoursPolls = 0;
};

} // namespace morlix
