#pragma once

#include <QHash>
#include <QString>

namespace morlix {
class Clock;
}

namespace morlix::server {

// How many times one address may do something (open an account) within a window of time. Kept in
// memory and bounded: a restart forgets the counts.
class AddressQuota
{
public:
    AddressQuota(const Clock& clock, int perWindow, qint64 windowMs)
        : m_clock(clock), m_perWindow(perWindow), m_windowMs(windowMs)
    {
    }

    // True, and counted, while the address is within its quota.
    bool take(const QString& address);

private:
    struct Use
    {
        int count = 0;
        qint64 windowStartMs = 0;
    };

    const Clock& m_clock;
    int m_perWindow;
    qint64 m_windowMs;
    QHash<QString, Use> m_uses;
};

} // namespace morlix::server
