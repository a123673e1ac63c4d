/*
 * Runs one blocking GET at a time by driving an HttpTransfer in a libcurl multi handle, though its
 * error texts carry the names of WinInet functions. The public download methods differ in where
 * the body goes and all end in download(), which sets up the transfer, empties the stream, loops
 * until the end or a cancel, and records the failure. Cancel, from another thread, shares the
 * error fields and the running handle with it under the mutex, while the cancel flag is atomic.
 */
#include "service/vurHTTP.h"

#include "common/CancelToken.h"
#include "service/CurlGlobal.h"
#include "service/HttpTransfer.h"
#include "service/SecureConnectionPool.h"

#include <QBuffer>
#include <QFileDevice>
#include <QSaveFile>

namespace morlix {

namespace {

// How long one wait for the connection lasts when nothing happens; Cancel wakes it at once.
constexpr int idleWaitMs = 1000;

// A QSaveFile is a QFileDevice too, so it is truncated here. Devices of other kinds are only
// rewound, and sequential ones are left as they are.
void emptyStream(QIODevice& stream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream))
        buffer->buffer().clear();
    else if (auto* file = qobject_cast<QFileDevice*>(&stream))
        file->resize(0);
    if (!stream.isSequential())
        stream.seek(0);
}

// The multi handle that one blocking download waits in; Cancel wakes it from another thread. For an
// https address it comes from the pool and goes back there with its connection.
struct MultiWait
{
    explicit MultiWait(bool fromPool)
        : pooled(fromPool), multi(fromPool ? SecureConnectionPool::shared().borrow() : curl_multi_init())
    {
    }
    MultiWait(const MultiWait&) = delete;
    MultiWait& operator=(const MultiWait&) = delete;
    ~MultiWait()
    {
        // The transfer's handle comes off first: left attached, it would go back to the pool and
        // on to the next borrower.
        if (added != nullptr)
            curl_multi_remove_handle(multi, added);
        if (pooled)
            SecureConnectionPool::shared().giveBack(multi);
        else if (multi != nullptr)
            curl_multi_cleanup(multi);
    }

    const bool pooled;
    CURLM* const multi;
    // Stays null until the handle was really added, so the destructor removes only what is
    // attached.
    CURL* added = nullptr;
};

} // namespace

TzypHTTP::TzypHTTP(TransferPolicy policy, CancelToken* cancel) : m_policy(policy), m_cancel(cancel)
{
    ensureCurlGlobalInit();
}

// The policy is read without a lock when a download begins, so call this between downloads. The
// proxy mode and the other limits keep their values.
void TzypHTTP::SetTimeouts(Timeouts timeouts)
{
    m_policy.limits.connectSeconds = timeouts.connectSeconds;
    m_policy.limits.lowSpeedSeconds = timeouts.lowSpeedSeconds;
}

TzypHTTP::~TzypHTTP() = default;

QString TzypHTTP::LastError() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastError;
}

TransferFailure TzypHTTP::LastFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastFailure;
}

void TzypHTTP::Cancel()
{
    const std::lock_guard lock(m_mutex);
    m_canceled = true;
    m_lastError = QStringLiteral("User canceled.");
    m_lastFailure = TransferFailure::Cancelled;
    // The wakeup is sent under the lock because download() clears m_running under the same lock
    // before it lets go of the handle; outside it, the handle could already be freed.
    if (m_running != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_running));
}

void TzypHTTP::fail(const char* step, int code, TransferFailure failure)
{
    const std::lock_guard lock(m_mutex);
    // A cancel's text and kind win over a transport error that is reported after it.
    if (m_canceled)
        return;
    m_lastError =
        QString::fromLatin1(step) + QStringLiteral(" function fails, the Error code is %1").arg(code);
    m_lastFailure = failure;
}

QString TzypHTTP::MaxTextMessage(qsizetype maxSize)
{
    return QStringLiteral("The download is larger than %1 bytes and was refused.").arg(maxSize);
}

bool TzypHTTP::Download(const QString& url, QIODevice& stream)
{
    return download(url, stream, -1);
}

bool TzypHTTP::download(const QString& url, QIODevice& stream, qsizetype maxSize)
{
    m_canceled = false;
    {
        const std::lock_guard lock(m_mutex);
        m_lastFailure = TransferFailure::None;
    }
    if (!url.startsWith(u"http://", Qt::CaseInsensitive) &&
        !url.startsWith(u"https://", Qt::CaseInsensitive)) {
        // Gives "InternetOpenURL() function fails, the Error code is 1". The stream has not been
        // touched at this point.
        fail("InternetOpenURL()", CURLE_UNSUPPORTED_PROTOCOL, TransferFailure::Broken);
        return false;
    }
    HttpRequest request;
    request.url = url.toUtf8();
    request.agent = "vurHTTP";
    request.proxy = m_policy.proxy;
    request.bufferSize = ReadSize;
    request.limits = m_policy.limits;
    // The call's own limit replaces the policy's, so Download, which passes -1, takes a body of
    // any size.
    request.limits.maxBytes = maxSize;
    // Must be worked out before the request is moved into the transfer below.
    const bool secure = isSecureAddress(request.url);
    HttpTransfer transfer(std::move(request), [&stream](const char* data, qsizetype size) {
        return stream.write(data, size) == size;
    });
    if (!transfer.setUp()) {
        // Nothing has run yet; finish() is called to learn why the setup was refused. An unusable
        // authorities file keeps its full message, where fail() would leave only a step and a
        // code.
        const HttpTransfer::Outcome refused = transfer.finish(CURLE_FAILED_INIT);
        if (refused.failure == TransferFailure::TrustUnavailable) {
            const std::lock_guard lock(m_mutex);
            m_lastError = refused.errorText;
            m_lastFailure = refused.failure;
        } else {
            fail("InternetOpen()", CURLE_FAILED_INIT, TransferFailure::Broken);
        }
        return false;
    }
    // Declared after the transfer and so destroyed before it, which detaches the easy handle while
    // it still exists.
    MultiWait wait(secure);
    if (wait.multi == nullptr) {
        fail("InternetOpen()", CURLE_FAILED_INIT, TransferFailure::Broken);
        return false;
    }
    // Done only once a transfer can start, so the earlier refusals leave the stream's old content
    // in place.
    emptyStream(stream);
    if (curl_multi_add_handle(wait.multi, transfer.handle()) != CURLM_OK) {
        fail("InternetOpen()", CURLE_FAILED_INIT, TransferFailure::Broken);
        return false;
    }
    wait.added = transfer.handle();

    {
        const std::lock_guard lock(m_mutex);
        // A Cancel that came before this line found no handle to wake, but it set the flag, which
        // the loop tests before its first wait.
        m_running = wait.multi;
    }
    // From here a cancel of the job's token wakes the wait below; one that came before is seen now.
    if (m_cancel != nullptr && !m_cancel->setWaker([this] { Cancel(); }))
        Cancel();
    CURLcode result = CURLE_OK;
    for (;;) {
        if (m_canceled)
            break;
        int running = 0;
        curl_multi_perform(wait.multi, &running);
        // Nothing is left running, so this transfer has ended, and its result is in the message
        // that libcurl queued for it.
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(wait.multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        curl_multi_poll(wait.multi, nullptr, 0, idleWaitMs, nullptr);
    }
    // The waker captures this object, so it must not stay registered after the download returns.
    if (m_cancel != nullptr)
        m_cancel->clearWaker();
    {
        const std::lock_guard lock(m_mutex);
        m_running = nullptr;
    }

    // A cancel that arrives just after the last byte still counts: the result is false, and the
    // text set by Cancel stands.
    if (m_canceled)
        return false;
    const HttpTransfer::Outcome outcome = transfer.finish(result);
    if (outcome.failure == TransferFailure::TooLarge) {
        const std::lock_guard lock(m_mutex);
        m_lastError = MaxTextMessage(maxSize);
        m_lastFailure = outcome.failure;
        return false;
    }
    if (result != CURLE_OK) {
        // The step named tells how far the transfer got: a timeout in mid-body gives
        // "InternetReadFile() function fails, the Error code is 28", and one before the headers
        // names InternetOpenURL().
        fail(outcome.headersDone ? "InternetReadFile()" : "InternetOpenURL()", result, outcome.failure);
        return false;
    }
    return true;
}

Result<bool> TzypHTTP::DownloadToFile(const QString& url, const QString& path, qsizetype maxSize)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result<bool>::failure(
            QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    // A failed or cancelled download is the value false, with its reason in LastError; the failure
    // state of the result is kept for trouble with the file. QSaveFile writes to a temporary file,
    // so cancelling leaves the old one intact.
    if (!download(url, file, maxSize)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return Result<bool>::failure(
            QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
    return true;
}

TzypHTTP::TextDownload TzypHTTP::DownloadToText(const QString& url, qsizetype maxSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextDownload got;
    got.ok = download(url, buffer, maxSize);
    // After a refusal that precedes the transfer, such as an ftp address, this is empty.
    got.text = buffer.data();
    return got;
}

} // namespace morlix
