/*
 * Checks that background jobs run on threads of their own, can be cancelled at any moment, and
 * hand their results to the receiver's thread. Small jobs stand in for real work: one blocks until
 * it is woken by its cancel token, one builds a list, one throws. A test connects its receiver,
 * passes ownership of the job to the workers, and then waits until the count of jobs is zero or
 * the results have come. Counters kept outside the jobs show what happened after the jobs are
 * gone.
 */
#include "common/WorkerThreads.h"
#include "common/BackgroundJob.h"
#include "common/CancelToken.h"

#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace morlix::test {
namespace {

// What the test learns about its jobs, kept outside them so it outlives them.
struct JobLog
{
    // Atomic because several job threads raise the counters while the test's thread may read them.
    // The log must be declared before the workers, so that it is destroyed after the last job that
    // refers to it.
    std::atomic<int> runsEnded{0};
    std::atomic<int> destroyedWhileRunning{0};
    std::atomic<int> destroyed{0};
};

// Blocks until cancelled, as a download on a silent connection does; then reports once.
class WaitingJob final : public BackgroundJob
{
    Q_OBJECT

public:
    explicit WaitingJob(JobLog& log) : m_log(log) {}
    ~WaitingJob() override
    {
        // m_running is true from the start of run() until its last statement, so seeing it set
        // here means the job is being destroyed under its own thread.
        if (m_running.load())
            ++m_log.destroyedWhileRunning;
        ++m_log.destroyed;
    }
    Q_DISABLE_COPY_MOVE(WaitingJob)

    void run(CancelToken& cancel) override
    {
        m_running = true;
        // If setWaker returns false the wait is skipped, since no wake-up would follow; this lets
        // a job cancelled before its thread began end straight away.
        if (cancel.setWaker([this] {
                const std::lock_guard lock(m_mutex);
                m_woken = true;
                m_wake.notify_all();
            })) {
            std::unique_lock lock(m_mutex);
            // The flag is set and tested under m_mutex, so a wake-up that comes before the wait
            // starts is not lost, and a spurious one does not end the wait.
            m_wake.wait(lock, [this] { return m_woken; });
            // The waker locks m_mutex itself, so the lock is released before the token is called
            // again.
            lock.unlock();
            // The waker captures this job, so it is withdrawn before run() returns and the job can
            // be destroyed.
            cancel.clearWaker();
        }
        ++m_log.runsEnded;
        deliver(&WaitingJob::Ended, QThread::currentThread());
        // Stays last, so that a job destroyed during the delivery above would still be counted as
        // running.
        m_running = false;
    }

Q_SIGNALS:
    // Carries the thread that run() was on, so the receiver can compare it with its own.
    void Ended(QThread* on);

private:
    JobLog& m_log;
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

// Builds a list on its own thread and hands it over with the thread it ran on.
class ListJob final : public BackgroundJob
{
    Q_OBJECT

public:
    ListJob() = default;
    Q_DISABLE_COPY_MOVE(ListJob)

    void run(CancelToken&) override
    {
        QStringList rows;
        for (int i = 0; i < 100; ++i)
            rows.append(QString::number(i));
        deliver(&ListJob::Built, rows, QThread::currentThread());
    }

Q_SIGNALS:
    void Built(const QStringList& rows, QThread* on);
};

class ThrowingJob final : public BackgroundJob
{
    Q_OBJECT

public:
    ThrowingJob() = default;
    Q_DISABLE_COPY_MOVE(ThrowingJob)
    void run(CancelToken&) override { throw std::runtime_error("no memory for the reply"); }
};

// Jobs cancelled at any moment - before their thread has begun, or while they wait - all end, and
// none is destroyed while its thread still runs it.
TEST(WorkerThreads, CancelAtAnyMomentEndsEveryJobBeforeItIsDestroyed)
{
    JobLog log;
    constexpr int Jobs = 8;
    {
        WorkerThreads workers;
        for (int i = 0; i < Jobs; ++i)
            workers.start(std::make_unique<WaitingJob>(log));
        // Follows the starts at once, so some jobs may not have begun while others already wait;
        // both kinds must end.
        workers.cancelAll();
        EXPECT_TRUE(waitUntil([&] { return workers.count() == 0; }));
        // This second batch is never cancelled by the test. Leaving the scope destroys the
        // workers, which must cancel and finish these jobs before the counters are read: 8 and 8
        // make the 16 expected.
        for (int i = 0; i < Jobs; ++i)
            workers.start(std::make_unique<WaitingJob>(log));
    }
    EXPECT_EQ(log.runsEnded.load(), 2 * Jobs);
    EXPECT_EQ(log.destroyed.load(), 2 * Jobs);
    EXPECT_EQ(log.destroyedWhileRunning.load(), 0);
}

TEST(WorkerThreads, ResultsArriveQueuedOnTheReceiversThread)
{
    JobLog log;
    WorkerThreads workers;
    QObject receiver;
    QList<QThread*> emittedOn;
    auto job = std::make_unique<WaitingJob>(log);
    // Connected before start(), because from then on the job belongs to the workers and may finish
    // at any time.
    QObject::connect(
        job.get(), &WaitingJob::Ended, &receiver,
        [&](QThread* on) {
            EXPECT_EQ(QThread::currentThread(), receiver.thread());
            // Needs no lock: the slot runs on the receiver's thread, which is also the one that
            // reads the list.
            emittedOn.append(on);
        },
        Qt::QueuedConnection);
    workers.start(std::move(job));
    workers.cancelAll();
    // The job's end and the queued signal are separate events, so both are awaited; the count
    // alone could reach zero before the slot has run.
    EXPECT_TRUE(waitUntil([&] { return workers.count() == 0 && !emittedOn.isEmpty(); }));
    ASSERT_EQ(emittedOn.size(), 1);
    EXPECT_NE(emittedOn[0], receiver.thread()) << "the job ran on a thread of its own";
}

TEST(WorkerThreads, DeliveredValuesArriveOnTheReceiversThreadAndNeverAfterItIsGone)
{
    WorkerThreads workers;
    QObject receiver;
    QStringList received;
    QThread* builtOn = nullptr;
    auto job = std::make_unique<ListJob>();
    // The callback is bound to the receiver, so it runs on that object's thread and lapses when
    // the object is destroyed.
    BackgroundJob::deliverTo(job.get(), &ListJob::Built, &receiver,
                             [&](const QStringList& rows, QThread* on) {
                                 EXPECT_EQ(QThread::currentThread(), receiver.thread());
                                 received = rows;
                                 builtOn = on;
                             });
    workers.start(std::move(job));
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.size(), 100);
    EXPECT_EQ(received.last(), QStringLiteral("99"));
    EXPECT_NE(builtOn, receiver.thread());

    // The receiver goes before the value is handed over: nothing runs for it.
    int lateCalls = 0;
    auto gone = std::make_unique<QObject>();
    auto late = std::make_unique<ListJob>();
    BackgroundJob::deliverTo(late.get(), &ListJob::Built, gone.get(),
                             [&](const QStringList&, QThread*) { ++lateCalls; });
    workers.start(std::move(late));
    // The job may already have built its list by now, but this thread has not processed events
    // since the start, so no call can have reached the receiver.
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return workers.count() == 0; }));
    // Gives a call that might still be queued the chance to run, so that a count of zero means it
    // was dropped and not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(lateCalls, 0);
}

TEST(WorkerThreads, AJobThatThrowsEndsAndIsReleased)
{
    WorkerThreads workers;
    workers.start(std::make_unique<ThrowingJob>());
    // The exception must stay within the job's thread, since one that escaped would end the whole
    // test program; the job must also leave the count as a normal one does.
    EXPECT_TRUE(waitUntil([&] { return workers.count() == 0; }));
}

} // namespace
} // namespace morlix::test

#include "WorkerThreadsTest.moc"
