#pragma once

#include "common/Result.h"
#include "service/TransferFailure.h"
#include "service/TransferPolicy.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

class QIODevice;

namespace morlix {

class CancelToken;

// The blocking downloader: one HTTP GET (http and https only, redirects included) whose whole body
// goes into a stream, a file or a text. It runs on a worker thread and waits for one HttpTransfer;
// Cancel may be called from any other thread and makes a running download return false within
// milliseconds, even on a connection that sends nothing. A plain http download has a connection of
// its own; https downloads keep their connections open for the next (SecureConnectionPool).
class TzypHTTP
{
public:
    // Largest piece written to the stream at once.
    static constexpr qsizetype ReadSize = 10240;
    // The largest body DownloadToText keeps in memory by default; a larger one is refused with
    // MaxTextMessage.
    static constexpr qsizetype MaxTextSize = TransferPolicy::MaxTextBytes;
    // The largest advert picture stored.
    static constexpr qsizetype MaxAdvertPictureSize = TransferPolicy::MaxAdvertPictureBytes;

    // How long a download waits before giving up on a server: for the connection to be made, and
    // for the transfer while it moves slower than one byte a second.
    struct Timeouts
    {
        int connectSeconds = 10;
        int lowSpeedSeconds = 30;
    };

    // The policy gives the proxy mode (the access kind) and the time limits; the size limit is each
    // call's. `cancel`, when given, is the background job's token: cancelling it stops the download
    // at whatever moment it comes, also before the download has begun.
    explicit TzypHTTP(TransferPolicy policy = TransferPolicy::download(), CancelToken* cancel = nullptr);
    ~TzypHTTP();
    TzypHTTP(const TzypHTTP&) = delete;
    TzypHTTP& operator=(const TzypHTTP&) = delete;

    // Fetches `url` into `stream` (open for writing; emptied and rewound first). True when the
    // whole body arrived and the download was not cancelled. The status code is not looked at: an
    // error page is delivered as content. A transfer that breaks part-way (a transport error after
    // the headers, or fewer bytes than the stated Content-Length) is false with LastError saying
    // so; a body ended by the server closing an HTTP/1.0 connection is complete.
    [[nodiscard]] bool Download(const QString& url, QIODevice& stream);
    // Downloads into the file at `path`, which is replaced only when the whole body arrived: a failed,
    // cancelled or oversized download leaves no partial file. The value is the result of Download; a
    // file that cannot be created is a failure with the reason, and no download runs. A body larger
    // than `maxSize` (when not negative) fails with MaxTextMessage.
    [[nodiscard]] Result<bool> DownloadToFile(const QString& url, const QString& path,
                                              qsizetype maxSize = -1);

    struct TextDownload
    {
        bool ok = false;
        // The bytes received, also when ok is false.
        QByteArray text;
    };
    // As Download, into memory; a body larger than `maxSize` is a failure with MaxTextMessage.
    [[nodiscard]] TextDownload DownloadToText(const QString& url, qsizetype maxSize = MaxTextSize);
    static QString MaxTextMessage(qsizetype maxSize = MaxTextSize);

    void SetTimeouts(Timeouts timeouts);

    // Stops a running download (it returns false) and sets LastError to "User canceled.". A
    // Cancel before Download starts has no effect on it (the cancel token's has).
    void Cancel();
    bool Canceled() const { return m_canceled.load(); }
    // Text of the last failure; empty on a new object and not cleared by a later success.
    QString LastError() const;
    // The kind of the last download's failure; None after a download that succeeded.
    TransferFailure LastFailure() const;

private:
    void fail(const char* step, int code, TransferFailure failure);
    // maxSize < 0: no limit.
    [[nodiscard]] bool download(const QString& url, QIODevice& stream, qsizetype maxSize);

    TransferPolicy m_policy;
    CancelToken* const m_cancel;
    std::atomic<bool> m_canceled{false};
    mutable std::mutex m_mutex;
    QString m_lastError;
    TransferFailure m_lastFailure = TransferFailure::None;
    // The multi handle of the running download, for Cancel to wake it; null between downloads.
    void* m_running = nullptr;
};

} // namespace morlix
