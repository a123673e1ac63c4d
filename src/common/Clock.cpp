/*
 * Takes the date from the system's local time and ticks from the steady clock, which changes to
 * the system time do not move.
 */
#include "common/Clock.h"

#include <chrono>

namespace morlix {

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::tickMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const Clock& SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace morlix
