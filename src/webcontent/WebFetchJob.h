#pragma once

#include "common/BackgroundJob.h"
#include "service/TransferFailure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace morlix {

// Addresses waiting to be fetched, shared by the jobs that work through them. Safe from any thread.
class WebFetchQueue final
{
public:
    WebFetchQueue() = default;
    Q_DISABLE_COPY_MOVE(WebFetchQueue)

    void add(const QString& address);
    // The oldest address still waiting, taken off the queue; none when it is empty.
    std::optional<QString> take();

private:
    std::mutex m_mutex;
    QStringList m_waiting;
};

// Fetches addresses into memory (at most `maxSize` bytes each) one after another and hands each
// body over by Fetched: the news page and its pictures, which the pop-up never loads by itself. A
// job made with one address fetches that; a job made with a queue takes addresses from it until it
// is empty, so a few jobs serve any number of addresses.
class WebFetchJob final : public BackgroundJob
{
    Q_OBJECT

public:
    explicit WebFetchJob(QString url, qsizetype maxSize);
    WebFetchJob(std::shared_ptr<WebFetchQueue> queue, qsizetype maxSize);
    Q_DISABLE_COPY_MOVE(WebFetchJob)

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted on the job's thread for each address unless cancelled; failure is None and error is
    // empty when ok.
    void Fetched(const QString& url, bool ok, const QByteArray& body, morlix::TransferFailure failure,
                 const QString& error);
    // Emitted on the job's thread as its last act, when it found the queue empty or was cancelled.
    void QueueDone();

private:
    const std::shared_ptr<WebFetchQueue> m_queue;
    const qsizetype m_maxSize;
};

} // namespace morlix
