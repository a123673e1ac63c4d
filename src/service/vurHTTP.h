#pragma once

#include "common/Result.h"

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
// milliseconds, even on a connection that sends nothing.
class TzypHTTP
{
public:
    // Largest piece written to the stream at once.
    static constexpr qsizetype ReadSize = 10240;
    // The largest body DownloadToText keeps in memory. Every text this client fetches (notice, online
    // count, code list, adverts' lists, the news page and its pictures) is far smaller; a larger one
    // is refused with MaxTextMessage.
    static constexpr qsizetype MaxTextSize = 4 * 1024 * 1024;
    // The largest advert picture stored.
    static constexpr qsizetype MaxAdvertPictureSize = 2 * 1024 * 1024;

    // How long a download waits before giving up on a server: for the connection to be made, and
    // for the transfer while it moves slower than one byte a second. A stalled server therefore
    // ends a download (and the join of its thread) within these, even when nobody cancels it.
    struct Timeouts
    {
        int connectSeconds = 10;
        int lowSpeedSeconds = 30;
    };

    // accessKind: 0 direct; 1 and 2 the system's proxy settings (the proxy environment variables);
    // 3 a named proxy, which with no name given is a direct connection. Every user passes 1.
    // `cancel`, when given, is the background job's token: cancelling it stops the download at
    // whatever moment it comes, also before the download has begun.
    explicit TzypHTTP(quint8 accessKind = 1, CancelToken* cancel = nullptr);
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

    void SetTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

    // Stops a running download (it returns false) and sets LastError to "User canceled.". A
    // Cancel before Download starts has no effect on it (the cancel token's has).
    void Cancel();
    bool Canceled() const { return m_canceled.load(); }
    // Text of the last failure; empty on a new object and not cleared by a later success.
    QString LastError() const;

private:
    void fail(const char* step, int code);
    // maxSize < 0: no limit.
    [[nodiscard]] bool download(const QString& url, QIODevice& stream, qsizetype maxSize);

    const quint8 m_accessKind;
    CancelToken* const m_cancel;
    Timeouts m_timeouts;
    std::atomic<bool> m_canceled{false};
    mutable std::mutex m_mutex;
    QString m_lastError;
    // The multi handle of the running download, for Cancel to wake it; null between downloads.
    void* m_running = nullptr;
};

} // namespace morlix
