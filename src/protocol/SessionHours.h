#pragma once

namespace morlix {

// The exchanges' continuous trading, in minutes since midnight: 09:30 to 11:30 and 13:00 to 15:00.
// The contest market matches orders within these hours and the minute chart spreads them over its width.
inline constexpr int morningOpenMinute = 9 * 60 + 30;
inline constexpr int morningCloseMinute = 11 * 60 + 30;
inline constexpr int afternoonOpenMinute = 13 * 60;
inline constexpr int afternoonCloseMinute = 15 * 60;

// One slot per traded minute of the day, the midday break left out.
inline constexpr int sessionSlotCount = 240;
inline constexpr int morningSlotCount = morningCloseMinute - morningOpenMinute;
static_assert(morningSlotCount + afternoonCloseMinute - afternoonOpenMinute == sessionSlotCount);

// Whether a minute (since midnight) lies in trading hours; the closing minutes do not.
constexpr bool isSessionMinute(int minute)
{
    return (minute >= morningOpenMinute && minute < morningCloseMinute) ||
           (minute >= afternoonOpenMinute && minute < afternoonCloseMinute);
}

// The slot of a minute's bar, 0 to 239, or -1 outside the hours. A bar stamped with a closing minute
// (a server that names a minute by its end) shares the last slot of its half-day.
constexpr int sessionSlotOf(int minute)
{
    if (minute >= morningOpenMinute && minute <= morningCloseMinute)
        return minute == morningCloseMinute ? morningSlotCount - 1 : minute - morningOpenMinute;
    if (minute >= afternoonOpenMinute && minute <= afternoonCloseMinute)
        return morningSlotCount + (minute == afternoonCloseMinute
                                       ? afternoonCloseMinute - afternoonOpenMinute - 1
                                       : minute - afternoonOpenMinute);
    return -1;
}

} // namespace morlix
