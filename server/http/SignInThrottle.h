#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace morlix {
class Clock;
}

namespace morlix::server {

// How many failed sign-ins an account name and an address get before each further attempt waits.
struct SignInLimits
{
    int freeFailuresPerAccount = 5;
    // Higher: several contestants may share one address.
    int freeFailuresPerAddress = 20;
    // The wait after the first failure beyond the free ones; it doubles with each further failure.
    qint64 firstWaitMs = 30'000;
    qint64 maxWaitMs = 3'600'000;
    // Failures are forgotten this long after the last one.
    qint64 forgetAfterMs = 3'600'000;
};

// Counts failed password sign-ins per account name (known or not, so that the answer tells nothing
// about which names exist) and per address, and says how long the next attempt must wait. Kept in
// memory: a restart forgets the counts.
class SignInThrottle
{
public:
    SignInThrottle(const Clock& clock, SignInLimits limits) : m_clock(clock), m_limits(limits) {}

    // Milliseconds until this name may try again from this address; 0 when it may now.
    qint64 waitMs(const QByteArray& name, const QString& address);
    void failed(const QByteArray& name, const QString& address);
    // A right password clears the name's failures; the address keeps its own.
    void succeeded(const QByteArray& name);

private:
    struct Failures
    {
        int count = 0;
        qint64 lastMs = 0;
    };
    qint64 waitOf(const Failures* failures, int free) const;
    void forgetOld(QHash<QByteArray, Failures>& table);

    const Clock& m_clock;
    SignInLimits m_limits;
    QHash<QByteArray, Failures> m_byName;
    QHash<QByteArray, Failures> m_byAddress;
};

} // namespace morlix::server
