#pragma once

#include <QByteArray>
#include <QString>

namespace morlix {

struct FetchedText
{
    QByteArray text;
    // Empty on success.
    QString error;
};

// Downloads a text in at most three attempts, each with a fresh downloader, stopping at the first
// that reports no error. The result is the last attempt's text and error. Blocks: for worker threads.
FetchedText FetchTextWithRetry(const QString& address);

} // namespace morlix
