#pragma once

#include <QByteArray>
#include <QString>

namespace morlix {

class CancelToken;

struct FetchedText
{
    QByteArray text;
    // Empty on success.
    QString error;
};

// Downloads a text in at most three attempts, each with a fresh downloader, stopping at the first
// that reports no error. The result is the last attempt's text and error. Blocks: for worker threads,
// which hand over their cancel token: a cancel ends the running attempt and makes no more.
FetchedText FetchTextWithRetry(const QString& address, CancelToken* cancel = nullptr);

} // namespace morlix
