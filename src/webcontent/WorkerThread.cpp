/*
 * Runs work() on a std::thread and lets another thread interrupt its download. The mutex guards
 * the cancel flag and the pointer to the current downloader.
 */
#include "webcontent/WorkerThread.h"

#include "webcontent/vurHTTP.h"

namespace morlix {

WorkerThread::~WorkerThread()
{
    cancel();
    join();
}

void WorkerThread::start()
{
    m_thread = std::thread([this] {
        work();
        Q_EMIT finished();
    });
}

void WorkerThread::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_canceled = true;
    // Called under the lock: endDownload() needs the same lock, so the worker cannot finish with
    // the downloader during this call.
    if (m_downloader != nullptr)
        m_downloader->Cancel();
}

bool WorkerThread::isCanceled() const
{
    const std::lock_guard lock(m_mutex);
    return m_canceled;
}

void WorkerThread::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool WorkerThread::beginDownload(TzypHTTP& downloader)
{
    const std::lock_guard lock(m_mutex);
    // Test and registration share one lock, so a cancel is either seen here or finds the
    // downloader.
    if (m_canceled)
        return false;
    m_downloader = &downloader;
    return true;
}

void WorkerThread::endDownload()
{
    const std::lock_guard lock(m_mutex);
    m_downloader = nullptr;
}

} // namespace morlix
