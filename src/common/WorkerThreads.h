#pragma once

#include <QObject>

#include <memory>
#include <vector>

namespace morlix {

class BackgroundJob;

// Runs background jobs, each on a thread of its own, and owns them: a job is deleted on this object's
// thread once its thread has been joined. Whatever still runs when the owner goes is cancelled and
// joined before any job is destroyed. main() owns the instance whose jobs may outlive a window.
class WorkerThreads final : public QObject
{
    Q_OBJECT

public:
    explicit WorkerThreads(QObject* parent = nullptr);
    ~WorkerThreads() override;
    Q_DISABLE_COPY_MOVE(WorkerThreads)

    // Takes the job and starts its thread. Connect to its signals before.
    void start(std::unique_ptr<BackgroundJob> job);
    // Cancels every job still running; they end as soon as their current step lets them.
    void cancelAll();
    // Jobs started and not yet deleted.
    int count() const { return static_cast<int>(m_running.size()); }

Q_SIGNALS:
    // Emitted on a job's thread as its last act; queued to this object's thread, which releases it.
    // Identifies the job by the address of its entry.
    void jobEnded(quintptr entry);

private:
    struct Running;
    void release(quintptr finished);

    std::vector<std::unique_ptr<Running>> m_running;
};

} // namespace morlix
