#pragma once

#include "common/GbkCodec.h"
#include "service/ServiceClient.h"

#include <QList>
#include <QPointer>

namespace morlix::test {

// Records every service request and completes none by itself: the test completes each with the reply
// or the transport failure it wants, as the real client would (never for an owner that is gone).
class FakeServiceClient final : public ServiceClient
{
public:
    struct Post
    {
        QString url;
        FormFields fields;
        QString userId;
        QPointer<QObject> owner;
        ServiceReplyHandler onDone;
    };

    void PostServiceRequest(const ServiceRequestContext& ctx, const QString& url, const FormFields& fields,
                            QObject* owner, ServiceReplyHandler onDone) override
    {
        m_posts.append({url, fields, ctx.userId, owner, std::move(onDone)});
    }

    const QList<Post>& posts() const { return m_posts; }
    void clear() { m_posts.clear(); }
    // The value of field `name` of post `index`; empty when it has none.
    QString field(qsizetype index, const QString& name) const
    {
        return fromGbk(m_posts.at(index).fields.value(toGbk(name)).value_or(QByteArray()));
    }

    // Completes post `index` once: its handler runs now unless its owner is gone.
    void complete(qsizetype index, ServiceReply reply)
    {
        Post& post = m_posts[index];
        ServiceReplyHandler handler = std::move(post.onDone);
        post.onDone = nullptr;
        if (handler && post.owner)
            handler(reply);
    }
    // Completes post `index` with status 200 and `body`.
    void reply(qsizetype index, QByteArray body)
    {
        ServiceReply r;
        r.statusCode = 200;
        r.reasonText = QStringLiteral("OK");
        r.body = std::move(body);
        complete(index, std::move(r));
    }
    // Completes post `index` as a transfer that failed with `errorCode` (a libcurl code).
    void failTransport(qsizetype index, quint16 errorCode, int statusCode = 0, QString reasonText = {})
    {
        ServiceReply r;
        r.errorCode = errorCode;
        r.statusCode = statusCode;
        r.reasonText = std::move(reasonText);
        complete(index, std::move(r));
    }

    // Completes post `index` as a request that went out and got no whole reply in time.
    void loseReply(qsizetype index)
    {
        ServiceReply r;
        r.errorCode = 28;
        r.reasonText = ServiceNoAnswerText();
        r.requestSent = true;
        complete(index, std::move(r));
    }

private:
    QList<Post> m_posts;
};

} // namespace morlix::test
