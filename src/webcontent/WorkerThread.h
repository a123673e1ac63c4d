#pragma once

#include <QObject>

#include <mutex>
#include <thread>

namespace morlix {

class TzypHTTP;

// A background fetch on a thread of its own that can be told to stop early: cancel() stops the
// download in progress at once, and the work then ends without reporting anything. The object
// lives on the thread that made it; its signals are emitted on the worker thread and reach
// receivers on other threads queued.
class WorkerThread : public QObject
{
    Q_OBJECT

public:
    WorkerThread() = default;
    // Cancels and joins a thread still running; owners join first (WorkerThreads does).
    ~WorkerThread() override;
    Q_DISABLE_COPY_MOVE(WorkerThread)

    // Starts the work on a new thread; once only.
    void start();
    // Safe from any thread.
    void cancel();
    bool isCanceled() const;
    // Waits until the thread has ended.
    void join();

Q_SIGNALS:
    // Emitted on the worker thread as its last act.
    void finished();

protected:
    // The thread's work.
    virtual void work() = 0;

    // Brackets one download so that cancel() reaches it. beginDownload returns false when the thread
    // was cancelled already; the download must not run then.
    [[nodiscard]] bool beginDownload(TzypHTTP& downloader);
    void endDownload();

private:
    mutable std::mutex m_mutex;
    bool m_canceled = false;
    TzypHTTP* m_downloader = nullptr;
    std::thread m_thread;
};

} // namespace morlix
