#pragma once

#include "common/BackgroundJob.h"

#include <QByteArray>
#include <QString>

namespace morlix {

// Fetches one address into memory (at most TzypHTTP::MaxTextSize bytes) and hands the body over by
// Fetched: the news page and its pictures, which the pop-up never loads by itself.
class WebFetchJob final : public BackgroundJob
{
    Q_OBJECT

public:
    explicit WebFetchJob(QString url);
    Q_DISABLE_COPY_MOVE(WebFetchJob)

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted on the job's thread unless cancelled; error is empty when ok.
    void Fetched(const QString& url, bool ok, const QByteArray& body, const QString& error);

private:
    const QString m_url;
};

} // namespace morlix
