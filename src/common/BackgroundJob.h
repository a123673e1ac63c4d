#pragma once

#include "common/QueuedHandover.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <type_traits>
#include <utility>

namespace morlix {

class CancelToken;

// One piece of background work (a download, a poll), run once on a thread of its own by
// WorkerThreads, which joins that thread before the job is destroyed.
//
// Adding a job:
//  1. Derive a `final` class from BackgroundJob (Q_OBJECT, Q_DISABLE_COPY_MOVE) in the subsystem
//     that owns the work. Give it everything it needs as values in its constructor; it never reaches
//     shared state (the session, windows, models) while it runs.
//  2. Override run(): do the work, hand `cancel` to every blocking call (TzypHTTP takes it), and look
//     at cancel.isCanceled() between steps. Exceptions are caught and end the job silently, so run()
//     need not catch them itself.
//  3. Report results as typed signals that carry values, emitted with deliver(). Receivers connect
//     with deliverTo(), so a result arrives as a copy on the receiver's thread and is dropped once
//     the receiver is gone; the receiver (never the job) writes shared state.
//  4. Connect, then hand the job to WorkerThreads::start(). Never start a thread of your own.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    BackgroundJob() = default;
    Q_DISABLE_COPY_MOVE(BackgroundJob)

    // Runs on the job's thread, once.
    virtual void run(CancelToken& cancel) = 0;

    // Connects one of `job`'s result signals to `handler` (a member function of `receiver`, or a
    // callable) on `receiver`'s thread: queued, dropped once the receiver is gone, and past the
    // hand-over point that ThreadSanitizer follows. Called on the receiver's thread.
    template <typename Job, typename... Params, typename Receiver, typename Handler>
    static QMetaObject::Connection deliverTo(Job* job, void (Job::*signal)(Params...), Receiver* receiver,
                                             Handler handler)
    {
        static_assert(std::is_base_of_v<BackgroundJob, Job>, "only a job's results are handed over");
        Q_ASSERT(QThread::currentThread() == receiver->thread());
        return QObject::connect(
            job, signal, receiver,
            [receiver, handler = std::move(handler)](const std::remove_cvref_t<Params>&... values) {
                Q_ASSERT(QThread::currentThread() == receiver->thread());
                passQueuedHandover();
                if constexpr (std::is_member_function_pointer_v<Handler>)
                    std::invoke(handler, receiver, values...);
                else
                    std::invoke(handler, values...);
            },
            Qt::QueuedConnection);
    }

protected:
    // Emits one of this job's result signals from run(), after the values are complete. Never from
    // the thread the job was made on: its receivers would then run inside run().
    template <typename Job, typename... Params, typename... Values>
    void deliver(void (Job::*signal)(Params...), Values&&... values)
    {
        Q_ASSERT(QThread::currentThread() != thread());
        passQueuedHandover();
        (static_cast<Job*>(this)->*signal)(std::forward<Values>(values)...);
    }
};

} // namespace morlix
