#include "service/ServiceTransport.h"

#include "common/GbkCodec.h"
#include "service/CurlGlobal.h"

#include <QString>

#include <algorithm>
#include <system_error>

namespace morlix {

namespace {

constexpr char acceptText[] = "Accept: text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr char agentText[] = "Mozilla/3.0 (compatible)";
constexpr long maxRedirects = 5;

} // namespace

struct ServiceTransport::Transfer
{
    Post post;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    ServiceReply reply;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer()
    {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    // libcurl calls these from C frames, through which no exception may pass: a failure (out of
    // memory) becomes a short count, which ends the transfer with a write error.
    static size_t onBody(char* data, size_t size, size_t count, void* self) noexcept
    {
        try {
            const size_t bytes = size * count;
            static_cast<Transfer*>(self)->reply.body.append(data, static_cast<qsizetype>(bytes));
            return bytes;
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

    // Keeps the status code and reason text of the last status line (redirects bring several).
    size_t takeHeader(const char* data, size_t bytes)
    {
        Transfer* t = this;
        const QByteArrayView line(data, static_cast<qsizetype>(bytes));
        if (line.startsWith("HTTP/")) {
            const qsizetype codeAt = line.indexOf(' ');
            if (codeAt > 0) {
                const QByteArrayView rest = line.sliced(codeAt + 1);
                const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
                t->reply.statusCode = code.toInt();
                const QByteArrayView reason = rest.size() > 4 ? rest.sliced(4) : QByteArrayView();
                t->reply.reasonText = fromGbk(reason.trimmed());
            }
        }
        return bytes;
    }

    bool setUp()
    {
        easy = curl_easy_init();
        if (easy == nullptr)
            return false;
        headers = curl_slist_append(headers, acceptText);
        headers = curl_slist_append(headers, "Pragma: no-cache");
        headers = curl_slist_append(headers, "Expect:");
        bool ok = headers != nullptr;
        ok = ok && curl_easy_setopt(easy, CURLOPT_URL, post.url.constData()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_0}) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long{post.body.size()}) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_POSTFIELDS, post.body.constData()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, agentText) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_COOKIE, post.cookie.constData()) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_PROXY, "") == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader) == CURLE_OK;
        ok = ok && curl_easy_setopt(easy, CURLOPT_HEADERDATA, this) == CURLE_OK;
        return ok;
    }

    // Name resolution and connection failures read as the HTTP client's own 404 with its reason.
    void finish(CURLcode result)
    {
        reply.errorCode = static_cast<quint16>(result);
        if (result == CURLE_COULDNT_RESOLVE_HOST) {
            reply.statusCode = 404;
            reply.reasonText = QStringLiteral("can't resolve hostname to IP address");
        } else if (result == CURLE_COULDNT_CONNECT) {
            long osError = 0;
            curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osError);
            const int number = osError != 0 ? static_cast<int>(osError) : static_cast<int>(result);
            const QString description = osError != 0
                                            ? QString::fromStdString(std::system_category().message(number))
                                            : QString::fromLocal8Bit(errorText);
            reply.statusCode = 404;
            reply.reasonText = QStringLiteral("can't connect: %1 (Error #%2)").arg(description).arg(number);
        }
    }
};

ServiceTransport::ServiceTransport()
{
    ensureCurlGlobalInit();
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
}

ServiceTransport::~ServiceTransport()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    curl_multi_wakeup(m_multi);
    m_thread.join();
    for (const auto& transfer : m_active)
        curl_multi_remove_handle(m_multi, transfer->easy);
    m_active.clear();
    curl_multi_cleanup(m_multi);
}

void ServiceTransport::start(Post post)
{
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(post));
    }
    curl_multi_wakeup(m_multi);
}

void ServiceTransport::run()
{
    for (;;) {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        addPending();
        int running = 0;
        curl_multi_perform(m_multi, &running);
        finishDone();
        curl_multi_poll(m_multi, nullptr, 0, 60000, nullptr);
    }
}

void ServiceTransport::addPending()
{
    std::vector<Post> posts;
    {
        const std::lock_guard lock(m_mutex);
        posts.swap(m_pending);
    }
    for (Post& post : posts) {
        auto transfer = std::make_unique<Transfer>();
        transfer->post = std::move(post);
        if (!transfer->setUp() || curl_multi_add_handle(m_multi, transfer->easy) != CURLM_OK) {
            transfer->reply.errorCode = static_cast<quint16>(CURLE_FAILED_INIT);
            transfer->post.complete(std::move(transfer->reply));
            continue;
        }
        m_active.push_back(std::move(transfer));
    }
}

void ServiceTransport::finishDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto found = std::find_if(m_active.begin(), m_active.end(),
                                        [easy](const auto& transfer) { return transfer->easy == easy; });
        if (found == m_active.end())
            continue;
        std::unique_ptr<Transfer> transfer = std::move(*found);
        m_active.erase(found);
        curl_multi_remove_handle(m_multi, easy);
        transfer->finish(result);
        transfer->post.complete(std::move(transfer->reply));
    }
}

} // namespace morlix
