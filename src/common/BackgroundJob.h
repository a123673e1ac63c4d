#pragma once

#include <QObject>

namespace morlix {

class CancelToken;

// One piece of background work (a download, a poll), run once on a thread of its own by
// WorkerThreads, which joins that thread before the job is destroyed.
//
// Adding a job:
//  1. Derive a `final` class from BackgroundJob (Q_OBJECT, Q_DISABLE_COPY_MOVE) in the subsystem
//     that owns the work. Give it everything it needs as values in its constructor; it never reaches
//     shared state (GlobalShare, windows, models) while it runs.
//  2. Override run(): do the work, hand `cancel` to every blocking call (TzypHTTP takes it), and look
//     at cancel.isCanceled() between steps. Exceptions are caught and end the job silently, so run()
//     need not catch them itself.
//  3. Report results as typed signals that carry values. Receivers connect with a context object
//     and Qt::QueuedConnection, so a result arrives on the receiver's thread and is dropped once the
//     receiver is gone; the receiver (never the job) writes shared state.
//  4. Connect, then hand the job to WorkerThreads::start(). Never start a thread of your own.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    BackgroundJob() = default;
    Q_DISABLE_COPY_MOVE(BackgroundJob)

    // Runs on the job's thread, once.
    virtual void run(CancelToken& cancel) = 0;
};

} // namespace morlix
