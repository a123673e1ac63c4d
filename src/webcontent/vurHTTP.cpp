/*
 * Downloads an http or https address with libcurl into a device, a file or a bounded memory
 * buffer, and blocks the calling thread until the transfer ends. The public downloads all run
 * through one private routine, which drives a multi handle in a loop so that a cancel from another
 * thread can end the wait. A Transfer made for each call owns the handles and takes body and
 * header bytes through callbacks; what it noted there decides which error text is kept. One mutex
 * guards the error text and the pointer to the running multi handle.
 */
#include "webcontent/vurHTTP.h"

#include "common/CancelToken.h"
#include "service/CurlGlobal.h"

#include <QBuffer>
#include <QFile>
#include <QFileDevice>

#include <curl/curl.h>

namespace morlix {

namespace {

constexpr long maxRedirects = 5;
// How long one wait for the connection lasts when nothing happens; Cancel wakes it at once.
constexpr int idleWaitMs = 1000;

void emptyStream(QIODevice& stream)
{
    // Only buffers and files lose their old content here; a device of another kind is at most
    // moved back to its start.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream))
        buffer->buffer().clear();
    else if (auto* file = qobject_cast<QFileDevice*>(&stream))
        file->resize(0);
    // Clearing leaves the write position where it was, so without this step new bytes would land
    // behind a gap.
    if (!stream.isSequential())
        stream.seek(0);
}

} // namespace

// One download's libcurl state; closes each handle exactly once, when it goes.
struct TzypHTTP::Transfer
{
    QIODevice& stream;
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    // Set only after curl_multi_add_handle succeeded, so the destructor removes nothing that was
    // never added.
    bool added = false;
    // Set once the final reply's headers are in: later errors are failures of the read.
    bool headersDone = false;
    // The headers being read belong to an interim reply (1xx) or to a redirect, which is followed.
    bool inRedirect = false;
    // Below 0: no limit.
    qsizetype maxSize = -1;
    qint64 received = 0;
    bool tooLarge = false;

    explicit Transfer(QIODevice& target) : stream(target) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    ~Transfer()
    {
        // The easy handle has to leave the multi handle before either is cleaned up, so this order
        // matters.
        if (added)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }

    // libcurl calls these from C frames, through which no exception may pass: any failure becomes a
    // short count, which ends the transfer with a write error.
    static size_t onBody(char* data, size_t size, size_t count, void* self) noexcept
    {
        try {
            return static_cast<Transfer*>(self)->takeBody(data, static_cast<qint64>(size * count));
        } catch (...) {
            return 0;
        }
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) noexcept
    {
        try {
            return static_cast<Transfer*>(self)->takeHeader(data, size * count);
        } catch (...) {
            return 0;
        }
    }

    size_t takeBody(const char* data, qint64 bytes)
    {
        // Checked before writing, so the stream never gets more than maxSize bytes: with a limit
        // of 100 and 90 received, a chunk of 10 is taken and one of 11 is refused.
        if (maxSize >= 0 && received + bytes > maxSize) {
            tooLarge = true;
            return 0;
        }
        received += bytes;
        return stream.write(data, bytes) == bytes ? static_cast<size_t>(bytes) : 0;
    }

    size_t takeHeader(const char* data, size_t bytes)
    {
        const QByteArrayView line(data, static_cast<qsizetype>(bytes));
        if (line.startsWith("HTTP/")) {
            // In "HTTP/1.1 302 Found" the blank is at 8, so codeAt is 9 and kind is '3'. Without a
            // blank indexOf gives -1, codeAt becomes 0 and kind stays '\0'.
            const qsizetype codeAt = line.indexOf(' ') + 1;
            const char kind = codeAt > 0 && codeAt < line.size() ? line.at(codeAt) : '\0';
            inRedirect = kind == '3' || kind == '1';
        } else if (line.trimmed().isEmpty() && !inRedirect) {
            // A blank line ends one block of headers. After a 100 or a 301 it does not count,
            // because another status line follows.
            headersDone = true;
        }
        return bytes;
    }
};

TzypHTTP::TzypHTTP(quint8 accessKind, CancelToken* cancel) : m_accessKind(accessKind), m_cancel(cancel)
{
    ensureCurlGlobalInit();
}

TzypHTTP::~TzypHTTP() = default;

QString TzypHTTP::LastError() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastError;
}

void TzypHTTP::Cancel()
{
    const std::lock_guard lock(m_mutex);
    m_canceled = true;
    m_lastError = QStringLiteral("User canceled.");
    // m_running is set back to null under this mutex before the handle is destroyed, so the wakeup
    // cannot reach a freed handle.
    if (m_running != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_running));
}

void TzypHTTP::fail(const char* step, int code)
{
    const std::lock_guard lock(m_mutex);
    // A cancel keeps its own text; an error reported after it does not replace it.
    if (!m_canceled)
        m_lastError =
            QString::fromLatin1(step) + QStringLiteral(" function fails, the Error code is %1").arg(code);
}

QString TzypHTTP::MaxTextMessage()
{
    return QStringLiteral("The download is larger than %1 bytes and was refused.").arg(MaxTextSize);
}

bool TzypHTTP::Download(const QString& url, QIODevice& stream)
{
    return download(url, stream, -1);
}

bool TzypHTTP::download(const QString& url, QIODevice& stream, qsizetype maxSize)
{
    // Forgets a cancel of an earlier download, so the object can be used again.
    m_canceled = false;
    if (!url.startsWith(u"http://", Qt::CaseInsensitive) &&
        !url.startsWith(u"https://", Qt::CaseInsensitive)) {
        fail("InternetOpenURL()", CURLE_UNSUPPORTED_PROTOCOL);
        return false;
    }
    Transfer t(stream);
    t.maxSize = maxSize;
    t.easy = curl_easy_init();
    t.multi = curl_multi_init();
    if (t.easy == nullptr || t.multi == nullptr) {
        fail("InternetOpen()", CURLE_FAILED_INIT);
        return false;
    }

    const QByteArray address = url.toUtf8();
    // For kinds 0 and 3 the proxy option is set below; the others keep libcurl's own proxy
    // handling, such as its environment variables.
    const bool direct = m_accessKind == 0 || m_accessKind == 3;
    CURLcode setup = CURLE_OK;
    // After the first failure the remaining options are skipped, so setup keeps the first error
    // and one check after the list is enough. curl_easy_setopt is variadic and converts nothing,
    // hence the exact long and curl_off_t values.
    const auto set = [&](CURLoption option, auto value) {
        if (setup == CURLE_OK)
            setup = curl_easy_setopt(t.easy, option, value);
    };
    set(CURLOPT_URL, address.constData());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_USERAGENT, "vurHTTP");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, maxRedirects);
    set(CURLOPT_BUFFERSIZE, long{ReadSize});
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, long{m_timeouts.connectSeconds});
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, long{m_timeouts.lowSpeedSeconds});
    // Lets libcurl refuse a reply by its announced length; takeBody holds the limit when none is
    // announced.
    if (maxSize >= 0)
        set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t{maxSize});
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, &t);
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, &t);
    if (direct)
        set(CURLOPT_PROXY, "");
    if (setup != CURLE_OK) {
        fail("InternetOpenURL()", setup);
        return false;
    }
    // Done only once the options are accepted, so a bad address leaves the stream's old content
    // alone.
    emptyStream(stream);
    if (curl_multi_add_handle(t.multi, t.easy) != CURLM_OK) {
        fail("InternetOpen()", CURLE_FAILED_INIT);
        return false;
    }
    t.added = true;

    {
        const std::lock_guard lock(m_mutex);
        m_running = t.multi;
    }
    // From here a cancel of the job's token wakes the wait below; one that came before is seen now.
    if (m_cancel != nullptr && !m_cancel->setWaker([this] { Cancel(); }))
        Cancel();
    CURLcode result = CURLE_OK;
    for (;;) {
        // A cancel that arrives between this check and the poll is not lost: the wakeup makes the
        // next poll return at once.
        if (m_canceled)
            break;
        int running = 0;
        curl_multi_perform(t.multi, &running);
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(t.multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        curl_multi_poll(t.multi, nullptr, 0, idleWaitMs, nullptr);
    }
    // The waker points at this object, so it is taken back before the call returns.
    if (m_cancel != nullptr)
        m_cancel->clearWaker();
    {
        const std::lock_guard lock(m_mutex);
        m_running = nullptr;
    }

    if (m_canceled)
        return false;
    // To libcurl a refusal by takeBody is a plain write error; tooLarge tells it from a stream
    // that could not be written.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        const std::lock_guard lock(m_mutex);
        m_lastError = MaxTextMessage();
        return false;
    }
    if (result != CURLE_OK) {
        // A refused connection gives "InternetOpenURL() function fails, the Error code is 7"; a
        // connection lost during the body names InternetReadFile() instead.
        fail(t.headersDone ? "InternetReadFile()" : "InternetOpenURL()", result);
        return false;
    }
    return true;
}

Result<bool> TzypHTTP::DownloadToFile(const QString& url, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Result<bool>::failure(
            QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    // Only a file that cannot be opened makes the Result a failure. A failed transfer is a
    // successful Result holding false, with its reason in LastError(), so callers have to check
    // both.
    const bool ok = Download(url, file);
    file.close();
    return ok;
}

TzypHTTP::TextDownload TzypHTTP::DownloadToText(const QString& url)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextDownload got;
    got.ok = download(url, buffer, MaxTextSize);
    // May hold part of a text when ok is false, so ok has to be looked at first.
    got.text = buffer.data();
    return got;
}

} // namespace morlix
