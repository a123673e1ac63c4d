// The wt.dll exchange: the same bytes as the order message the server reads, which reads back what it
// writes, and as the reply, a status prefix and a text that is shown and, on a refusal, kept in the
// list of refused orders.
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "protocol/OrderMessage.h"
#include "service/ServiceClient.h"
#include "trading/OrderSender.h"

#include <cstdint>
#include <cstdlib>

namespace {

class StillClock final : public morlix::Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 16), QTime(10, 0)); }
    qint64 tickMs() const override { return m_tick; }
    qint64 m_tick = 0;
};

class SilentMessages final : public morlix::MessageBoxes
{
public:
    morlix::MessageAnswer show(const QString&, const QString&, morlix::MessageIcon,
                               morlix::MessageButtons) override
    {
        return morlix::MessageAnswer::Ok;
    }
};

class OneShotService final : public morlix::ServiceClient
{
public:
    void PostServiceRequest(const morlix::ServiceRequestContext&, const QString&, const morlix::FormFields&,
                            QObject*, morlix::ServiceReplyHandler onDone) override
    {
        m_onDone = std::move(onDone);
    }
    morlix::ServiceReplyHandler m_onDone;
};

void checkOrderMessage(QByteArrayView bytes)
{
    morlix::OrderMessage message;
    if (morlix::readOrderMessage(bytes, message) != morlix::OrderMessageFault::None)
        return;
    // A cancel without its contract number is written without the field, and so cannot read back.
    if (message.kind == morlix::OrderKind::Cancel && message.contract.isEmpty())
        return;
    morlix::OrderMessage again;
    if (morlix::readOrderMessage(morlix::writeOrderMessage(message), again) !=
            morlix::OrderMessageFault::None ||
        again != message)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkOrderMessage(QByteArrayView(data, static_cast<qsizetype>(size)));
    StillClock clock;
    SilentMessages messages;
    OneShotService service;
    morlix::OrderSender sender(service, clock, messages, [] { return morlix::OrderSender::Account{}; });
    clock.m_tick = 5000;
    morlix::OrderTicket ticket;
    ticket.side = morlix::OrderSide::Sell;
    ticket.code = QStringLiteral("600000");
    if (sender.SendOrder(ticket) != morlix::SendOutcome::Sent || !service.m_onDone)
        std::abort();
    morlix::ServiceReply reply;
    reply.statusCode = 200;
    reply.body = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    service.m_onDone(reply);
    if (sender.RefusedOrders().rowCount() > 2 || sender.RefusedOrders().columnCount() != 6)
        std::abort();
    return 0;
}
