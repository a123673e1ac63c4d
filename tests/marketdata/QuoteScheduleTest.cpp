/*
 * Checks when QuoteSchedule lets a poll start, using a fake clock so that hours pass in an
 * instant. Driver plays the part of the controller: it ticks once a second, obeys the returned
 * decision and reports each start and end back to the schedule. The tests cover the trading
 * window, the allowance of ten polls outside it, the wait between polls and the cancelling of late
 * ones. Three tests call the schedule directly, where the caller has nothing to poll or no time
 * passes.
 */
#include "marketdata/QuoteSchedule.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace morlix::test {
namespace {

// 2026-12-19 is a Saturday, 2026-12-21 a Monday, 2026-12-15 a Tuesday.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

// A controller's timer over a schedule: ticks once a second, polls that take `pollMs` each.
class Driver
{
public:
    Driver(FakeClock& clock, qint64 intervalMs, qint64 pollMs, bool marketAlwaysOpen = false)
        : m_clock(clock), m_schedule(clock, intervalMs, marketAlwaysOpen), m_pollMs(pollMs)
    {
        start(); // the first poll at creation
    }

    void runFor(qint64 ms)
    {
        // The clock moves before the tick, so the first decision falls one second after the driver
        // was made.
        for (qint64 elapsed = 0; elapsed < ms; elapsed += 1000) {
            step(1000);
            const QuoteSchedule::Decision decision = m_schedule.tick(true);
            // One decision can ask for both a cancel and a start. The cancel has to be handled
            // first, because start() marks the new poll as running and a later cancel would clear
            // that mark.
            if (decision.cancelRunning) {
                ++cancels;
                m_running = false; // the cancelled poll ends at once; it is no longer the current one
            }
            if (decision.startPoll)
                start();
        }
    }

    QuoteSchedule& schedule() { return m_schedule; }
    // The dates serve checks against the trading window, the tick counts serve gaps between polls.
    // A cancelled poll adds no entry to endTicks, so starts and ends pair up by index only while
    // nothing is cancelled.
    std::vector<QDateTime> starts;
    std::vector<qint64> startTicks;
    std::vector<qint64> endTicks;
    int cancels = 0;

private:
    void start()
    {
        starts.push_back(m_clock.now());
        startTicks.push_back(m_clock.tickMs());
        m_schedule.pollStarted();
        m_running = m_pollMs >= 0;
        m_endsAt = m_clock.tickMs() + m_pollMs;
        // A poll that takes no time ends here, before the next tick; a longer one is ended by
        // step() when its time comes.
        if (m_pollMs == 0)
            end();
    }
    void end()
    {
        m_running = false;
        endTicks.push_back(m_clock.tickMs());
        m_schedule.pollEnded(true);
    }
    // Moves time on in small steps so a poll ends when it is due, between two ticks.
    void step(qint64 ms)
    {
        // With a poll due at 2500 ms, the step from 2000 to 3000 stops at 2500 to report the end
        // and then moves on. A poll due exactly at the tick is ended before that tick, so it does
        // not count as late.
        const qint64 target = m_clock.tickMs() + ms;
        if (m_running && m_endsAt <= target) {
            m_clock.advanceMs(m_endsAt - m_clock.tickMs());
            end();
        }
        m_clock.advanceMs(target - m_clock.tickMs());
    }

    FakeClock& m_clock;
    QuoteSchedule m_schedule;
    qint64 m_pollMs;
    bool m_running = false;
    qint64 m_endsAt = 0;
};

TEST(QuoteSchedule, WeekendPollsTenTimesAfterTheFirstThenWaitsForMonday)
{
    FakeClock clock(at(19, 10, 0));
    Driver driver(clock, 6000, 0);
    driver.runFor(3 * 3600 * 1000);
    // One poll at creation plus the ten allowed outside trading hours; the rest of the three hours
    // brings none.
    ASSERT_EQ(driver.starts.size(), 11u);
    EXPECT_EQ(driver.schedule().offHoursPolls(), 10);
    for (std::size_t i = 1; i < driver.startTicks.size(); ++i)
        EXPECT_EQ(driver.startTicks[i] - driver.startTicks[i - 1], 6000);

    // After 29 seconds it is 9:19:59 and still too early. At 9:20:00 the window opens, a poll
    // starts on that very tick and the count of off-hours polls returns to 0.
    clock.set(at(21, 9, 19, 30));
    driver.runFor(29'000);
    EXPECT_EQ(driver.starts.size(), 11u);
    driver.runFor(2000);
    ASSERT_EQ(driver.starts.size(), 12u);
    EXPECT_EQ(driver.starts.back(), at(21, 9, 20, 0));
    EXPECT_FALSE(driver.schedule().outsideHours());
    EXPECT_EQ(driver.schedule().offHoursPolls(), 0);
}

// A market that trades around the clock (the contest server's --always-open) is polled every
// interval at night and over the weekend, however long the client runs.
TEST(QuoteSchedule, MarketAlwaysOpenPollsEveryIntervalAtEveryHour)
{
    FakeClock clock(at(19, 23, 50));
    Driver driver(clock, 6000, 0, true);
    driver.runFor(2 * 3600 * 1000);
    // Two hours hold 7200 / 6 = 1200 intervals, and the poll at creation makes 1201.
    EXPECT_EQ(driver.starts.size(), 1u + 2 * 3600 / 6);
    EXPECT_FALSE(driver.schedule().outsideHours());
    EXPECT_EQ(driver.schedule().offHoursPolls(), 0);
    for (std::size_t i = 1; i < driver.startTicks.size(); ++i)
        ASSERT_EQ(driver.startTicks[i] - driver.startTicks[i - 1], 6000) << i;
}

TEST(QuoteSchedule, LastMinuteOfTheWindowPollsAndTheNextStartsTheAllowance)
{
    FakeClock clock(at(15, 15, 4, 0));
    Driver driver(clock, 1000, 0);
    driver.runFor(60'000); // to 15:05:00
    EXPECT_FALSE(driver.schedule().outsideHours());
    driver.runFor(59'000); // 15:05:59: still inside
    EXPECT_EQ(driver.starts.back(), at(15, 15, 5, 59));
    EXPECT_FALSE(driver.schedule().outsideHours());
    // Taken at 15:05:59, the last second of the window. The poll at 15:06:00 already counts as the
    // first of the ten, so ten more minutes end at inside + 10.
    const std::size_t inside = driver.starts.size();
    driver.runFor(1000);
    EXPECT_EQ(driver.starts.back(), at(15, 15, 6, 0));
    EXPECT_TRUE(driver.schedule().outsideHours());
    EXPECT_EQ(driver.schedule().offHoursPolls(), 1);
    driver.runFor(600'000);
    EXPECT_EQ(driver.starts.size(), inside + 10);
}

TEST(QuoteSchedule, NextPollStartsSixToSevenSecondsAfterTheLastEnded)
{
    FakeClock clock(at(15, 10, 0));
    // A poll started at 0 ends at 2500 and the next is due from 8500. Ticks come on whole seconds,
    // so it starts at 9000, which is 6500 ms after the end.
    Driver driver(clock, 6000, 2500);
    driver.runFor(120'000);
    ASSERT_GE(driver.starts.size(), 8u);
    for (std::size_t i = 1; i < driver.startTicks.size(); ++i) {
        const qint64 sinceEnd = driver.startTicks[i] - driver.endTicks[i - 1];
        EXPECT_GE(sinceEnd, 6000);
        EXPECT_LT(sinceEnd, 7000);
    }
    EXPECT_EQ(driver.cancels, 0);
}

TEST(QuoteSchedule, LatePollIsCancelledAndTheNextStartsAtOnce)
{
    FakeClock clock(at(15, 10, 0));
    // The poll would take a minute, so it is still running when the interval is up at 6000 ms;
    // that tick both cancels it and starts the next.
    Driver driver(clock, 6000, 60'000);
    driver.runFor(6000);
    EXPECT_EQ(driver.cancels, 1);
    ASSERT_EQ(driver.starts.size(), 2u);
    EXPECT_EQ(driver.startTicks[1] - driver.startTicks[0], 6000);
    // A replaced poll that ends later changes nothing.
    driver.schedule().pollEnded(false);
    // The false argument marks the ended poll as no longer the current one. The second poll is
    // still running, so the schedule must not turn idle.
    EXPECT_FALSE(driver.schedule().idle());
}

TEST(QuoteSchedule, ListWithoutItemsNeverPolls)
{
    FakeClock clock(at(15, 10, 0));
    QuoteSchedule schedule(clock, 1000);
    // Five intervals have passed, so only the false passed to tick() can hold the poll back.
    clock.advanceMs(5000);
    const QuoteSchedule::Decision decision = schedule.tick(false);
    EXPECT_FALSE(decision.startPoll);
    EXPECT_FALSE(decision.cancelRunning);
}

TEST(QuoteSchedule, HeaderOnlyListStillCountsOffHoursTicks)
{
    FakeClock clock(at(19, 10, 0));
    // Nothing here reports a poll as started, yet the allowance is used up: the schedule counts
    // the ticks on which it offered a poll. Of 20 ticks on a Saturday, ten are offers.
    QuoteSchedule schedule(clock, 1000);
    int due = 0;
    for (int i = 0; i < 20; ++i) {
        clock.advanceMs(1000);
        // The caller finds no code to ask for and starts nothing.
        due += schedule.tick(true).startPoll ? 1 : 0;
    }
    EXPECT_EQ(due, 10);
    EXPECT_EQ(schedule.offHoursPolls(), 10);
    EXPECT_TRUE(schedule.idle());
}

TEST(QuoteSchedule, NegativeIntervalNeverWaits)
{
    // The clock stands still throughout, so the next poll is allowed at the same moment the last
    // one ended.
    FakeClock clock(at(15, 10, 0));
    QuoteSchedule schedule(clock, -1);
    schedule.pollStarted();
    schedule.pollEnded(true);
    EXPECT_TRUE(schedule.tick(true).startPoll);
}

} // namespace
} // namespace morlix::test
