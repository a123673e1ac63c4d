/*
 * One mutex orders cancelling against waker registration, so a cancel either finds the waker or
 * makes setWaker() refuse.
 */
#include "common/CancelToken.h"

namespace morlix {

void CancelToken::cancel()
{
    const std::lock_guard lock(m_mutex);
    if (m_canceled)
        return;
    m_canceled = true;
    // Runs with the mutex held: clearWaker() therefore waits for a running waker to finish, and a
    // waker that calls the token would deadlock.
    if (m_wake)
        m_wake();
}

bool CancelToken::isCanceled() const
{
    const std::lock_guard lock(m_mutex);
    return m_canceled;
}

bool CancelToken::setWaker(std::function<void()> wake)
{
    const std::lock_guard lock(m_mutex);
    if (m_canceled)
        return false;
    m_wake = std::move(wake);
    return true;
}

void CancelToken::clearWaker()
{
    const std::lock_guard lock(m_mutex);
    m_wake = nullptr;
}

} // namespace morlix
