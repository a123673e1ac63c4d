#pragma once

#include <QThread>

#include <mutex>

namespace morlix {

class TzypHTTP;

// A background fetch that can be told to stop early: cancel() stops the download in progress at
// once, and the run then ends without reporting anything.
class WorkerThread : public QThread
{
    Q_OBJECT

public:
    using QThread::QThread;
    Q_DISABLE_COPY_MOVE(WorkerThread)

    // Safe from any thread.
    void cancel();
    bool isCanceled() const;

protected:
    // Brackets one download so that cancel() reaches it. beginDownload returns false when the thread
    // was cancelled already; the download must not run then.
    [[nodiscard]] bool beginDownload(TzypHTTP& downloader);
    void endDownload();

private:
    mutable std::mutex m_mutex;
    bool m_canceled = false;
    TzypHTTP* m_downloader = nullptr;
};

} // namespace morlix
