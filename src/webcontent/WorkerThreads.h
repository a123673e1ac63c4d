#pragma once

#include <QObject>

#include <memory>
#include <vector>

namespace morlix {

class WorkerThread;

// Owns the background fetches that may outlive the window that started them. A thread is deleted
// once it has finished; whatever still runs when the owner goes is cancelled and joined.
class WorkerThreads final : public QObject
{
    Q_OBJECT

public:
    explicit WorkerThreads(QObject* parent = nullptr);
    ~WorkerThreads() override;
    Q_DISABLE_COPY_MOVE(WorkerThreads)

    // Takes the thread and starts it. Connect to its signals before.
    void start(std::unique_ptr<WorkerThread> thread);
    // Threads started and not yet deleted.
    int count() const { return static_cast<int>(m_threads.size()); }

private:
    void release(WorkerThread* thread);

    std::vector<std::unique_ptr<WorkerThread>> m_threads;
};

} // namespace morlix
