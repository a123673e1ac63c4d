/*
 * Prepares a libcurl easy handle for one HTTP request, collects what its callbacks report and
 * turns the result into an Outcome. setUp comes first; the caller then runs the handle, during
 * which onHeader and onBody pass data to takeHeader and takeBody, and finish comes last. The
 * callbacks write into m_outcome and m_inRedirect, which finish combines with libcurl's result
 * code. A refusal in setUp is remembered as well, so finish can report it although nothing was
 * run.
 */
#include "service/HttpTransfer.h"

#include "service/CurlGlobal.h"
#include "service/TlsTrust.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>

namespace morlix {

namespace {

constexpr long maxRedirects = 5;

// Name lookup failures count as Refused, like a failed connect. Codes without a case become
// Broken, among them the write error of a stopped body, which finish replaces when the cap was the
// cause.
TransferFailure failureOf(CURLcode result)
{
    switch (result) {
    case CURLE_OK:
        return TransferFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return TransferFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferFailure::TimedOut;
    case CURLE_FILESIZE_EXCEEDED:
        return TransferFailure::TooLarge;
    case CURLE_PEER_FAILED_VERIFICATION:
        return TransferFailure::Certificate;
    case CURLE_SSL_CACERT_BADFILE:
        return TransferFailure::TrustUnavailable;
    default:
        return TransferFailure::Broken;
    }
}

} // namespace

HttpTransfer::HttpTransfer(HttpRequest request, BodySink sink)
    : m_request(std::move(request)), m_sink(std::move(sink))
{
    // The process-wide set-up has to precede the curl_easy_init in setUp.
    ensureCurlGlobalInit();
}

HttpTransfer::~HttpTransfer()
{
    // The easy handle goes first because it still refers to the header list, which libcurl does
    // not copy. It must already be out of the caller's multi handle.
    if (m_easy != nullptr)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

bool isSecureAddress(QByteArrayView url)
{
    // The size test comes first because first(8) requires at least eight bytes.
    return url.size() >= 8 && url.first(8).compare("https://", Qt::CaseInsensitive) == 0;
}

bool HttpTransfer::setUp()
{
    // The trust check runs before a handle exists, so an unusable authorities file stops an https
    // request before any connection. A plain http address skips the check.
    const TlsTrust trust = installedTlsTrust();
    if (isSecureAddress(m_request.url)) {
        if (const Status usable = checkTlsTrust(trust); !usable) {
            m_refused = TransferFailure::TrustUnavailable;
            m_refusalText = usable.error();
            return false;
        }
    }
    m_easy = curl_easy_init();
    if (m_easy == nullptr)
        return false;
    for (const QByteArray& line : m_request.headers) {
        // On failure the append returns null and leaves the old list intact; going through `grown`
        // keeps m_headers valid for the destructor to free.
        curl_slist* grown = curl_slist_append(m_headers, line.constData());
        if (grown == nullptr)
            return false;
        m_headers = grown;
    }
    const TransferLimits& limits = m_request.limits;
    CURLcode setup = CURLE_OK;
    // The first failure sticks and later options are skipped, so one test at the end covers them
    // all. curl_easy_setopt is variadic and converts nothing, hence the exact long and curl_off_t
    // values passed below.
    const auto set = [this, &setup](CURLoption option, auto value) {
        if (setup == CURLE_OK)
            setup = curl_easy_setopt(m_easy, option, value);
    };
    set(CURLOPT_URL, m_request.url.constData());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect of an https request to a plain address would carry its body (a password) in the
    // clear.
    set(CURLOPT_REDIR_PROTOCOLS_STR, isSecureAddress(m_request.url) ? "https" : "http,https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trust.caFile.isEmpty()) {
        // Naming the file replaces the system's bundle, so the system's folder is named as well.
        set(CURLOPT_CAINFO, QFile::encodeName(trust.caFile).constData());
        set(CURLOPT_CAPATH, TlsTrust::SystemAuthoritiesFolder);
    }
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, maxRedirects);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_ERRORBUFFER, m_errorText);
    set(CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    set(CURLOPT_HEADERDATA, this);
    if (!m_request.agent.isEmpty())
        set(CURLOPT_USERAGENT, m_request.agent.constData());
    if (m_headers != nullptr)
        set(CURLOPT_HTTPHEADER, m_headers);
    // libcurl keeps only a pointer to the POST body, so m_request has to outlive the transfer. The
    // explicit size lets the body contain zero bytes.
    if (m_request.post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE, long{m_request.postBody.size()});
        set(CURLOPT_POSTFIELDS, m_request.postBody.constData());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (!m_request.cookie.isEmpty())
        set(CURLOPT_COOKIE, m_request.cookie.constData());
    if (m_request.http10)
        set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_0});
    // An empty proxy string also switches off the proxies named in environment variables. For the
    // two system modes the option stays unset, so libcurl still looks at those.
    if (m_request.proxy != ProxyMode::System && m_request.proxy != ProxyMode::SystemWithoutDiscovery)
        set(CURLOPT_PROXY, "");
    if (m_request.freshConnection) {
        set(CURLOPT_FRESH_CONNECT, 1L);
        set(CURLOPT_FORBID_REUSE, 1L);
    }
    if (m_request.bufferSize > 0)
        set(CURLOPT_BUFFERSIZE, m_request.bufferSize);
    if (limits.connectSeconds > 0)
        set(CURLOPT_CONNECTTIMEOUT, long{limits.connectSeconds});
    if (limits.totalSeconds > 0)
        set(CURLOPT_TIMEOUT, long{limits.totalSeconds});
    // Ends a transfer that averages under one byte per second for this many seconds, which in
    // effect means a stalled one.
    if (limits.lowSpeedSeconds > 0) {
        set(CURLOPT_LOW_SPEED_LIMIT, 1L);
        set(CURLOPT_LOW_SPEED_TIME, long{limits.lowSpeedSeconds});
    }
    // libcurl can refuse early when the server announces a length over the cap; takeBody counts
    // the bytes that really arrive. A cap of 0 means no limit to libcurl, but takeBody still
    // refuses the first byte.
    if (limits.maxBytes >= 0)
        set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t{limits.maxBytes});
    return setup == CURLE_OK;
}

HttpTransfer::Outcome HttpTransfer::finish(CURLcode result)
{
    m_outcome.result = result;
    // Here libcurl refused by the announced length, so takeBody may never have set the flag.
    if (result == CURLE_FILESIZE_EXCEEDED)
        m_outcome.tooLarge = true;
    m_outcome.failure = failureOf(result);
    // The cap goes before the result code, because a body stopped by takeBody ends as a plain
    // write error.
    if (m_outcome.tooLarge)
        m_outcome.failure = TransferFailure::TooLarge;
    else if (result == CURLE_UNSUPPORTED_PROTOCOL && m_inRedirect && isSecureAddress(m_request.url))
        m_outcome.failure = TransferFailure::InsecureRedirect;
    // After a refusal there is no easy handle to ask, and the stored text explains more than
    // libcurl's code would.
    if (m_refused != TransferFailure::None) {
        m_outcome.failure = m_refused;
        m_outcome.errorText = m_refusalText;
        return m_outcome;
    }
    if (m_outcome.tooLarge)
        qWarning("%s: the reply is larger than %lld bytes and was refused",
                 m_request.url.left(200).constData(), static_cast<long long>(m_request.limits.maxBytes));
    if (m_easy != nullptr) {
        long requestBytes = 0;
        curl_easy_getinfo(m_easy, CURLINFO_REQUEST_SIZE, &requestBytes);
        m_outcome.requestSent = requestBytes > 0;
    }
    // The system's error number is read only for a failed connect; otherwise osError stays 0.
    if (result == CURLE_COULDNT_CONNECT && m_easy != nullptr) {
        long osError = 0;
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &osError);
        m_outcome.osError = static_cast<int>(osError);
    }
    m_outcome.errorText = QString::fromLocal8Bit(m_errorText);
    return m_outcome;
}

// libcurl calls these from C frames, through which no exception may pass: a failure (out of
// memory) becomes a short count, which ends the transfer with a write error.
size_t HttpTransfer::onBody(char* data, size_t size, size_t count, void* self) noexcept
{
    try {
        return static_cast<HttpTransfer*>(self)->takeBody(data, static_cast<qsizetype>(size * count));
    } catch (...) {
        return 0;
    }
}

size_t HttpTransfer::onHeader(char* data, size_t size, size_t count, void* self) noexcept
{
    try {
        return static_cast<HttpTransfer*>(self)->takeHeader(data, size * count);
    } catch (...) {
        return 0;
    }
}

size_t HttpTransfer::takeBody(const char* data, qsizetype bytes)
{
    const qint64 cap = m_request.limits.maxBytes;
    // A piece that would cross the cap is refused whole, before the sink sees it: with a cap of
    // 100 and 90 received, 10 more bytes pass and 11 do not. A negative cap means no limit.
    if (cap >= 0 && m_received + bytes > cap) {
        m_outcome.tooLarge = true;
        return 0;
    }
    m_received += bytes;
    return m_sink(data, bytes) ? static_cast<size_t>(bytes) : 0;
}

// Keeps the status code and reason text of the last status line, and notes when the final reply's
// headers are complete.
size_t HttpTransfer::takeHeader(const char* data, size_t bytes)
{
    const QByteArrayView line(data, static_cast<qsizetype>(bytes));
    if (line.startsWith("HTTP/")) {
        // Without a blank indexOf gives -1, so codeAt is 0 and the line is ignored. "HTTP/1.1 404
        // Not Found" has codeAt 9, giving status 404 and reason "Not Found".
        const qsizetype codeAt = line.indexOf(' ') + 1;
        if (codeAt > 0 && codeAt < line.size()) {
            const QByteArrayView rest = line.sliced(codeAt);
            m_outcome.statusCode = rest.first(std::min<qsizetype>(3, rest.size())).toInt();
            m_outcome.reasonText = rest.size() > 4 ? rest.sliced(4).trimmed().toByteArray() : QByteArray();
            const char kind = rest.at(0);
            m_inRedirect = kind == '3' || kind == '1';
        }
    } else if (line.trimmed().isEmpty() && !m_inRedirect) {
        // The empty line that closes an interim or redirect reply does not count, since another
        // status line is expected after it.
        m_outcome.headersDone = true;
    }
    return bytes;
}

} // namespace morlix
