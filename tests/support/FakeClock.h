#pragma once

#include "common/Clock.h"

namespace morlix::test {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(10, 0)))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    qint64 tickMs() const override { return m_tick; }
    void set(const QDateTime& when) { m_now = when; }
    void advanceMs(qint64 ms)
    {
        m_now = m_now.addMSecs(ms);
        m_tick += ms;
    }

private:
    QDateTime m_now;
    qint64 m_tick = 1000;
};

} // namespace morlix::test
