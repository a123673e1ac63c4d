#pragma once

#include <QDateTime>

namespace morlix {

// Every read of the clock goes through this interface, so that time rules are tested by setting it.
class Clock
{
public:
    virtual ~Clock() = default;
    // Local date and time of day.
    virtual QDateTime now() const = 0;
    // Milliseconds since an arbitrary start, never going backwards.
    virtual qint64 tickMs() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    qint64 tickMs() const override;
    // The process-wide system clock, for wiring at start-up.
    static const Clock& instance();
};

} // namespace morlix
