/*
 * Keeps started threads in a list until their finished() signal arrives, then joins and deletes
 * them.
 */
#include "webcontent/WorkerThreads.h"

#include "webcontent/WorkerThread.h"

#include <algorithm>

namespace morlix {

WorkerThreads::WorkerThreads(QObject* parent) : QObject(parent) {}

WorkerThreads::~WorkerThreads()
{
    // All are cancelled before the first join, so they wind down side by side and not one after
    // another.
    for (const auto& thread : m_threads)
        thread->cancel();
    for (const auto& thread : m_threads)
        thread->join();
}

void WorkerThreads::start(std::unique_ptr<WorkerThread> thread)
{
    WorkerThread* started = thread.get();
    // Queued so that release() runs on the owner's thread; a thread cannot join itself, and
    // finished() is emitted from the worker.
    connect(
        started, &WorkerThread::finished, this, [this, started] { release(started); }, Qt::QueuedConnection);
    m_threads.push_back(std::move(thread));
    started->start();
}

void WorkerThreads::release(WorkerThread* thread)
{
    const auto found = std::find_if(m_threads.begin(), m_threads.end(),
                                    [thread](const auto& owned) { return owned.get() == thread; });
    if (found == m_threads.end())
        return;
    thread->join();
    m_threads.erase(found);
}

} // namespace morlix
