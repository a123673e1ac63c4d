#pragma once

#include "common/StringGrid.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

namespace morlix {

class Clock;
class MessageBoxes;
class ServiceClient;
class TokenKeyTable;
struct ServiceReply;

enum class OrderSide { Buy, Sell, Cancel };

// What one wt.dll request carries, kept with that request until its reply.
struct OrderTicket
{
    OrderSide side = OrderSide::Buy;
    // From BuildOrderMessage (+ ",contract" for a cancel).
    QString message;
    QString code, name, priceText, quantityText;
    // The buy's or sell's entry in the order pages' PendingOrders, which knows what it took from the
    // shown figures; 0 for a cancel.
    quint64 pendingId = 0;
};

// How a wt.dll request ended.
enum class OrderOutcome : int {
    Accepted,
    // The service refused it, or it never reached the service.
    Refused,
    // It went out and no whole reply came back: the service may have taken it.
    Unknown,
};

enum class SendOutcome {
    Sent,
    // Within a second of the last request; nothing sent.
    TooFrequent,
    // Between the close and the end of settlement; nothing sent, and the caller's action ends here.
    SettlementWindow,
};

// The one path of orders and cancels to wt.dll, on the user-interface thread. Each request keeps its
// own ticket, so the reply of one order can never restore the figure of another in flight.
class OrderSender final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderSender)

public:
    struct Account
    {
        QString serviceUrl;
        QString userId;
        QByteArray userNameGbk;
        int teamId = 0;
        // The cookie token's keys (the shared state's TokenKeys); without them every request fails
        // with the message that no keys were read.
        const TokenKeyTable* tokenKeys = nullptr;
    };

    // `account` is asked at every send, so a new sign-in needs no new sender. The service, clock and
    // message boxes must outlive the sender.
    OrderSender(ServiceClient& service, const Clock& clock, MessageBoxes& messages,
                std::function<Account()> account, QObject* parent = nullptr);
    ~OrderSender() override;

    // Applies the one-second rule and the settlement window (showing their messages), then posts
    // wt.dll.
    SendOutcome SendOrder(const OrderTicket& ticket);

    // The orders the server refused today, newest last: columns 时间,股票代码,类别,委托价格,委托数量,原因,
    // row 0 the header. Nothing of it goes to the server.
    StringGrid& RefusedOrders();

Q_SIGNALS:
    // After the reply's message box was shown.
    void orderDone(const morlix::OrderTicket& ticket, morlix::OrderOutcome outcome);

private:
    void OnOrderDone(const OrderTicket& ticket, const ServiceReply& reply);
    void recordRefusal(const OrderTicket& ticket, const QString& reason);
    void forgetEarlierDays();

    ServiceClient& m_service;
    const Clock& m_clock;
    MessageBoxes& m_messages;
    std::function<Account()> m_account;
    qint64 m_lastOrderTick;
    StringGrid m_refused;
    QDate m_refusedDay;
};

} // namespace morlix
