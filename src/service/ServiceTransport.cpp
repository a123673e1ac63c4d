/*
 * Carries POSTs on one worker thread that drives a libcurl multi handle. start() queues a Post
 * under the mutex and wakes the thread, which turns it into a Transfer, lets libcurl move the
 * bytes and, at the end, fills the ServiceReply and hands it to the Post's complete callback. The
 * mutex guards just the queue and the stop flag; the active transfers belong to the worker until
 * the destructor has joined it.
 */
#include "service/ServiceTransport.h"

#include "common/GbkCodec.h"
#include "service/CurlGlobal.h"
#include "service/HttpTransfer.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <system_error>

namespace morlix {

namespace {

constexpr char acceptText[] = "Accept: text/html, image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
constexpr char agentText[] = "Mozilla/3.0 (compatible)";

} // namespace

struct ServiceTransport::Transfer
{
    Transfer(Post sent, const TransferPolicy& policy)
        : post(std::move(sent)), http(request(post, policy), [this](const char* data, qsizetype size) {
              reply.body.append(data, size);
              return true;
          })
    {
    }

    static HttpRequest request(const Post& post, const TransferPolicy& policy)
    {
        HttpRequest r;
        r.url = post.url;
        r.agent = agentText;
        // To libcurl, a header with nothing after the colon means "leave it out": without Expect,
        // a larger body is not held back waiting for a 100 reply.
        r.headers = {acceptText, "Pragma: no-cache", "Expect:"};
        r.post = true;
        r.postBody = post.body;
        r.cookie = post.cookie;
        const bool secure = isSecureAddress(post.url);
        r.http10 = !secure;
        r.freshConnection = !secure;
        r.proxy = policy.proxy;
        r.limits = policy.limits;
        return r;
    }

    // Name resolution and connection failures read as the HTTP client's own 404 with its reason; a
    // server that does not answer in time says so; a certificate failure gives libcurl's reason.
    void finish(CURLcode result)
    {
        const HttpTransfer::Outcome outcome = http.finish(result);
        reply.errorCode = static_cast<quint16>(result);
        reply.failure = outcome.failure;
        reply.host = QUrl(QString::fromUtf8(post.url)).host();
        reply.statusCode = outcome.statusCode;
        reply.reasonText = fromGbk(outcome.reasonText);
        reply.requestSent = outcome.requestSent;
        if (result == CURLE_COULDNT_RESOLVE_HOST) {
            reply.statusCode = 404;
            reply.reasonText = QStringLiteral("can't resolve hostname to IP address");
        } else if (result == CURLE_COULDNT_CONNECT) {
            // The system's error number is preferred because it says more: on Linux a refused
            // connection reads "can't connect: Connection refused (Error #111)". Without one,
            // libcurl's own code 7 and its text are used.
            const int number = outcome.osError != 0 ? outcome.osError : static_cast<int>(result);
            const QString description = outcome.osError != 0
                                            ? QString::fromStdString(std::system_category().message(number))
                                            : outcome.errorText;
            reply.statusCode = 404;
            reply.reasonText = QStringLiteral("can't connect: %1 (Error #%2)").arg(description).arg(number);
        } else if (outcome.failure == TransferFailure::TimedOut) {
            reply.reasonText = ServiceNoAnswerText();
        } else if (outcome.failure == TransferFailure::TooLarge) {
            reply.reasonText = ServiceReplyTooLargeText();
        } else if (outcome.failure == TransferFailure::InsecureRedirect) {
            reply.reasonText = ServiceInsecureRedirectText();
        } else if (outcome.failure == TransferFailure::Certificate ||
                   outcome.failure == TransferFailure::TrustUnavailable) {
            reply.reasonText = outcome.errorText;
        }
    }

    // The order of these members matters: http is built from post, and its body callback writes
    // into reply, so both must exist before it and outlive it.
    Post post;
    ServiceReply reply;
    HttpTransfer http;
};

ServiceTransport::ServiceTransport(TransferPolicy policy) : m_policy(policy)
{
    ensureCurlGlobalInit();
    m_multi = curl_multi_init();
    // Started last, because run() uses the multi handle from its first round.
    m_thread = std::thread([this] { run(); });
}

ServiceTransport::~ServiceTransport()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // libcurl remembers a wakeup that comes while nobody is polling, so the worker sees m_stop
    // even if it had just passed its test.
    curl_multi_wakeup(m_multi);
    m_thread.join();
    // With the worker joined, this thread may touch m_active. Easy handles must leave the multi
    // handle before either is freed.
    for (const auto& transfer : m_active)
        curl_multi_remove_handle(m_multi, transfer->http.handle());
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
        // The minute is only an upper bound: socket activity, libcurl's own timers and a wakeup
        // all end the wait sooner.
        curl_multi_poll(m_multi, nullptr, 0, 60000, nullptr);
    }
}

void ServiceTransport::addPending()
{
    std::vector<Post> posts;
    {
        const std::lock_guard lock(m_mutex);
        // Taking the whole queue at once keeps the lock short. Callbacks run without it, so
        // complete may itself call start().
        posts.swap(m_pending);
    }
    for (Post& post : posts) {
        auto transfer = std::make_unique<Transfer>(std::move(post), m_policy);
        // A request that cannot begin still completes, with CURLE_FAILED_INIT, so its sender is
        // not left waiting.
        if (!transfer->http.setUp() || curl_multi_add_handle(m_multi, transfer->http.handle()) != CURLM_OK) {
            transfer->finish(CURLE_FAILED_INIT);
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
        // The message is no longer valid once its handle is removed from the multi handle, so both
        // values are copied out first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto found = std::find_if(m_active.begin(), m_active.end(), [easy](const auto& transfer) {
            return transfer->http.handle() == easy;
        });
        if (found == m_active.end())
            continue;
        // Taking ownership here keeps the transfer alive through its callback, after its slot in
        // m_active is gone.
        std::unique_ptr<Transfer> transfer = std::move(*found);
        m_active.erase(found);
        curl_multi_remove_handle(m_multi, easy);
        transfer->finish(result);
        transfer->post.complete(std::move(transfer->reply));
    }
}

} // namespace morlix
