#pragma once

#include <QtGlobal>

#include <functional>
#include <mutex>

namespace morlix {

// A request to stop one piece of background work; every call is safe from any thread. A cancel is
// never lost, whenever it comes: before the work starts, between two of its steps, or during a
// blocking wait, which it wakes through the waker that the wait registered.
class CancelToken final
{
public:
    CancelToken() = default;
    Q_DISABLE_COPY_MOVE(CancelToken)

    void cancel();
    [[nodiscard]] bool isCanceled() const;

    // Registers how a blocking wait is woken (for example a download's wake-up). Returns false, and
    // registers nothing, when the token is cancelled already: the wait must not begin then. A cancel
    // after a successful call runs `wake` (once, on the cancelling thread).
    [[nodiscard]] bool setWaker(std::function<void()> wake);
    // Ends the wait's registration; call it before whatever `wake` touches goes away.
    void clearWaker();

private:
    mutable std::mutex m_mutex;
    bool m_canceled = false;
    std::function<void()> m_wake;
};

} // namespace morlix
