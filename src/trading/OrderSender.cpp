/*
 * Checks an order or cancel against two local rules, posts it to wt.dll with the account's fields,
 * and turns the reply into one message box and one orderDone signal. SendOrder does the checks and
 * the post; the ticket travels in the reply handler's capture, so OnOrderDone judges each reply
 * against its own ticket. Orders that the service answers with a refusal also go into a grid that
 * holds one day's rows, emptied when it is next written or asked for on a later day.
 */
#include "trading/OrderSender.h"

#include "common/Clock.h"
#include "common/Formats.h"
#include "common/GbkCodec.h"
#include "common/MessageBoxes.h"
#include "common/TradingCalendar.h"
#include "protocol/TokenCipher.h"
#include "service/ServiceClient.h"

#include <cstdlib>

namespace morlix {

namespace {

const QString caption = QStringLiteral("提示信息");
constexpr qint64 minimumGapMs = 1000;

QString sideName(OrderSide side)
{
    switch (side) {
    case OrderSide::Buy:
        return QStringLiteral("买入");
    case OrderSide::Sell:
        return QStringLiteral("卖出");
    case OrderSide::Cancel:
        return QStringLiteral("撤单");
    }
    return {};
}

QString unansweredNotice(OrderSide side)
{
    return side == OrderSide::Cancel
               ? QStringLiteral("撤单已发出但没有收到答复，可能已被受理，请先查看当日委托！")
               : QStringLiteral(
                     "委托已发出但没有收到答复，可能已被受理，请先查看当日委托，再决定是否重新下单！");
}

void setRefusedHeader(StringGrid& grid)
{
    grid.setColumnCount(6);
    grid.setRowCount(1);
    grid.setRowCommaText(0, u"时间,股票代码,类别,委托价格,委托数量,原因");
}

} // namespace

OrderSender::OrderSender(ServiceClient& service, const Clock& clock, MessageBoxes& messages,
                         std::function<Account()> account, QObject* parent)
    : QObject(parent), m_service(service), m_clock(clock), m_messages(messages),
      m_account(std::move(account)), m_lastOrderTick(clock.tickMs())
{
    setRefusedHeader(m_refused);
    m_refusedDay = clock.now().date();
}

OrderSender::~OrderSender() = default;

SendOutcome OrderSender::SendOrder(const OrderTicket& ticket)
{
    const qint64 tick = m_clock.tickMs();
    // The tick moves on only when a request is sent, so a press turned away here does not lengthen
    // the wait. With the last order at 5000, a press at 6000 is still too early (1000 <= 1000) and
    // one at 6001 passes.
    if (std::llabs(tick - m_lastOrderTick) <= minimumGapMs) {
        m_messages.show(QStringLiteral("您的委托过于频繁，请稍后再试！"), caption, MessageIcon::Information);
        return SendOutcome::TooFrequent;
    }
    if (inSettlementWindow(m_clock.now())) {
        m_messages.show(QStringLiteral("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"), caption,
                        MessageIcon::Information);
        return SendOutcome::SettlementWindow;
    }

    const Account account = m_account();
    // Used when the account has no key table; being static, it outlives this call.
    static const TokenKeyTable noKeys;
    const FormFields fields{{QStringLiteral("userid"), account.userId},
                            {QStringLiteral("username"), fromGbk(account.userNameGbk)},
                            {QStringLiteral("teamid"), QString::number(account.teamId)},
                            {QStringLiteral("msg"), ticket.message}};
    m_service.PostServiceRequest({m_clock, account.tokenKeys ? *account.tokenKeys : noKeys, account.userId},
                                 account.serviceUrl + QStringLiteral("wt.dll"), fields, this,
                                 [this, ticket](const ServiceReply& reply) { OnOrderDone(ticket, reply); });
    m_lastOrderTick = tick;
    return SendOutcome::Sent;
}

void OrderSender::OnOrderDone(const OrderTicket& ticket, const ServiceReply& reply)
{
    const RequestCheck check = CheckRequestDone(reply);
    if (!check.ok) {
        // Asking again at once would place the order twice if the service took the first one.
        const bool unknown = reply.requestSent && reply.errorCode != 0;
        // Only a request that left and then ended with an error code is in doubt. One that never
        // left, or that failed the check with error code 0, counts as refused and shows the
        // check's message alone.
        m_messages.show(unknown ? check.message + QStringLiteral("\r\n") + unansweredNotice(ticket.side)
                                : check.message,
                        caption, MessageIcon::Error);
        Q_EMIT orderDone(ticket, unknown ? OrderOutcome::Unknown : OrderOutcome::Refused);
        return;
    }
    QString text = StreamToText(reply);
    if (!SplitReplyStatus(text)) {
        // The row is in the grid before the receivers of orderDone run.
        recordRefusal(ticket, text);
        m_messages.show(text, caption, MessageIcon::Error);
        Q_EMIT orderDone(ticket, OrderOutcome::Refused);
        return;
    }
    m_messages.show(text, caption, MessageIcon::Information);
    Q_EMIT orderDone(ticket, OrderOutcome::Accepted);
}

void OrderSender::recordRefusal(const OrderTicket& ticket, const QString& reason)
{
    // Must come before rowCount: on a new day it cuts the grid back to its header, and the new row
    // then goes in at 1 rather than after yesterday's rows.
    forgetEarlierDays();
    const int row = m_refused.rowCount();
    m_refused.insertRow(row);
    m_refused.setRowTexts(row, {timeText_colons(m_clock.now().time()), ticket.code, sideName(ticket.side),
                                ticket.priceText, ticket.quantityText, reason});
}

void OrderSender::forgetEarlierDays()
{
    const QDate today = m_clock.now().date();
    if (today == m_refusedDay)
        return;
    m_refusedDay = today;
    setRefusedHeader(m_refused);
}

StringGrid& OrderSender::RefusedOrders()
{
    forgetEarlierDays();
    return m_refused;
}

} // namespace morlix
