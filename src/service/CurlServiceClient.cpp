#include "service/CurlServiceClient.h"

#include "common/Clock.h"
#include "common/GbkCodec.h"
#include "protocol/TokenCipher.h"
#include "service/ServiceTransport.h"

#include <QObject>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>

namespace morlix {

namespace {

// Receives one request's completion on the owner's thread. It is a child of the owner, so it dies
// with it: a completion that arrives after that is dropped, and one already queued is removed
// with the relay's pending events.
class ServiceReplyRelay final : public QObject
{
    Q_OBJECT

public:
    // Shared with the transport thread, which may only hand a reply to the relay while it is alive.
    // The reply itself travels through here, under the lock; the queued call only says it is there,
    // so nothing of ours crosses threads through Qt's event queue.
    struct Guard
    {
        std::mutex mutex;
        ServiceReplyRelay* relay = nullptr;
        std::optional<ServiceReply> reply;
    };

    ServiceReplyRelay(QObject* owner, ServiceReplyHandler onDone)
        : QObject(owner), m_onDone(std::move(onDone)), m_guard(std::make_shared<Guard>())
    {
        m_guard->relay = this;
    }

    ~ServiceReplyRelay() override
    {
        const std::lock_guard lock(m_guard->mutex);
        m_guard->relay = nullptr;
    }

    Q_DISABLE_COPY_MOVE(ServiceReplyRelay)

    std::shared_ptr<Guard> guard() const { return m_guard; }

    // Safe from any thread.
    static void post(const std::shared_ptr<Guard>& guard, ServiceReply reply)
    {
        const std::lock_guard lock(guard->mutex);
        if (guard->relay == nullptr)
            return;
        guard->reply = std::move(reply);
        QMetaObject::invokeMethod(guard->relay, "takeReply", Qt::QueuedConnection);
    }

private:
    Q_INVOKABLE void takeReply()
    {
        std::optional<ServiceReply> reply;
        {
            const std::lock_guard lock(m_guard->mutex);
            reply.swap(m_guard->reply);
        }
        if (reply)
            deliver(*reply);
    }

    // The handler may destroy the owner, and with it this relay: nothing is touched after it.
    void deliver(const ServiceReply& reply)
    {
        ServiceReplyHandler handler = std::move(m_onDone);
        m_onDone = nullptr;
        deleteLater();
        if (handler)
            handler(reply);
    }

    ServiceReplyHandler m_onDone;
    std::shared_ptr<Guard> m_guard;
};

} // namespace

CurlServiceClient::CurlServiceClient(TransferPolicy policy)
    : m_transport(std::make_unique<ServiceTransport>(policy))
{
}

CurlServiceClient::~CurlServiceClient() = default;

void CurlServiceClient::PostServiceRequest(const ServiceRequestContext& ctx, const QString& url,
                                           const FormFields& fields, QObject* owner,
                                           ServiceReplyHandler onDone)
{
    Q_ASSERT(owner != nullptr);
    Q_ASSERT(owner->thread() == QThread::currentThread());
    if (owner == nullptr)
        return;
    auto* relay = new ServiceReplyRelay(owner, std::move(onDone));
    const std::shared_ptr<ServiceReplyRelay::Guard> guard = relay->guard();

    const QByteArray timeText = ServiceTimeText(ctx.clock.now().time());
    Result<QByteArray> cookie = EncryptToken(ctx.keys, toGbk(ctx.userId) + timeText);
    if (!cookie) {
        ServiceReply failed;
        failed.errorCode = ctx.keys.isValid() ? ServiceErrorTokenFailed : ServiceErrorNoTokenKeys;
        failed.localFailure = cookie.error();
        ServiceReplyRelay::post(guard, std::move(failed));
        return;
    }

    ServiceTransport::Post post;
    post.url = url.toUtf8();
    post.body = fields.encode() + "&time=" + timeText;
    post.cookie = std::move(cookie).value();
    post.complete = [guard](ServiceReply reply) { ServiceReplyRelay::post(guard, std::move(reply)); };
    m_transport->start(std::move(post));
}

} // namespace morlix

#include "CurlServiceClient.moc"
