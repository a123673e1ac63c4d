/*
 * Checks which minutes after midnight count as trading time and which chart slot they get. One
 * test takes the edges of both sessions from a table, the other walks through a whole day and
 * counts.
 */
#include "protocol/SessionHours.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

constexpr int at(int hour, int minute)
{
    return hour * 60 + minute;
}

TEST(SessionHours, MinutesInTradingHoursAndTheirChartSlots)
{
    // A closing minute is outside the session but still has a slot: 11:30 gives 119 and 15:00
    // gives 239, so neither function can be derived from the other.
    const struct
    {
        const char* name;
        int minute;
        bool inSession;
        int slot;
    } cases[] = {
        {"before the open", at(9, 29), false, -1},
        {"the open", at(9, 30), true, 0},
        {"last morning minute", at(11, 29), true, 119},
        {"morning close shares the last slot", at(11, 30), false, 119},
        {"midday break", at(12, 0), false, -1},
        {"just before the afternoon", at(12, 59), false, -1},
        {"afternoon open", at(13, 0), true, 120},
        {"last minute", at(14, 59), true, 239},
        {"the close shares the last slot", at(15, 0), false, 239},
        {"after the close", at(15, 1), false, -1},
        {"midnight", 0, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSessionMinute(c.minute), c.inSession) << c.name;
        EXPECT_EQ(sessionSlotOf(c.minute), c.slot) << c.name;
    }
}

TEST(SessionHours, EveryTradedMinuteHasItsOwnSlot)
{
    int traded = 0;
    for (int minute = 0; minute < 24 * 60; ++minute) {
        if (!isSessionMinute(minute))
            continue;
        // The running count is also the expected slot: 13:00 follows 120 morning minutes and must
        // get 120, so the break leaves no hole.
        EXPECT_EQ(sessionSlotOf(minute), traded) << minute;
        ++traded;
    }
    EXPECT_EQ(traded, sessionSlotCount);
}

} // namespace
} // namespace morlix::test
