#include "common/WorkerThreads.h"

#include "common/BackgroundJob.h"
#include "common/CancelToken.h"

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <thread>

namespace morlix {

// Declared in this order so that the thread is joined before the token and the job go.
struct WorkerThreads::Running
{
    std::unique_ptr<BackgroundJob> job;
    CancelToken cancel;
    std::thread thread;

    ~Running()
    {
        if (thread.joinable())
            thread.join();
    }
};

WorkerThreads::WorkerThreads(QObject* parent) : QObject(parent)
{
    // A signal rather than a queued functor: Qt itself copies its argument into the event, a
    // hand-over that the ThreadSanitizer run can follow through Debian's uninstrumented QtCore.
    connect(this, &WorkerThreads::jobEnded, this, &WorkerThreads::release, Qt::QueuedConnection);
}

WorkerThreads::~WorkerThreads()
{
    cancelAll();
    m_running.clear();
}

void WorkerThreads::start(std::unique_ptr<BackgroundJob> job)
{
    auto running = std::make_unique<Running>();
    running->job = std::move(job);
    const Running* entry = running.get();
    BackgroundJob* work = running->job.get();
    CancelToken* cancel = &running->cancel;
    m_running.push_back(std::move(running));
    m_running.back()->thread = std::thread([this, entry, work, cancel] {
        try {
            work->run(*cancel);
        } catch (const std::exception& error) {
            qWarning("A background job ended with an error: %s", error.what());
        } catch (...) {
            qWarning("A background job ended with an unknown error");
        }
        Q_EMIT jobEnded(reinterpret_cast<quintptr>(entry));
    });
}

void WorkerThreads::cancelAll()
{
    for (const auto& running : m_running)
        running->cancel.cancel();
}

void WorkerThreads::release(quintptr finished)
{
    const auto found = std::find_if(m_running.begin(), m_running.end(), [finished](const auto& running) {
        return reinterpret_cast<quintptr>(running.get()) == finished;
    });
    if (found != m_running.end())
        m_running.erase(found);
}

} // namespace morlix
