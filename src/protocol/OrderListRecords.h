#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace morlix {

// The replies of entrust.dll (the day's orders) and deal.dll (the day's deals): records ended by ";"
// (a line break also ends one), each a comma list. The client shows every item as it came, so the
// records keep the texts; the kind letter of an order reads as an OrderKind (protocol/OrderMessage.h).

// The item lists of a reply body: blanks removed, empty records skipped.
QList<QList<QByteArray>> readListRecords(QByteArrayView body);
// Records joined by ";"; a list without records is one blank.
QByteArray writeListRecords(const QList<QByteArray>& records);

// One order of entrust.dll: ten items.
struct OrderListRecord
{
    QByteArray contract;
    QByteArray code;
    QByteArray name;
    QByteArray kind; // the order kind's letter
    QByteArray price;
    QByteArray quantity;
    QByteArray orderTime;
    QByteArray dealPrice;
    QByteArray dealTime;
    QByteArray status; // the status name, "已报" while the order can be cancelled

    friend bool operator==(const OrderListRecord&, const OrderListRecord&) = default;
};
inline constexpr qsizetype orderListItemCount = 10;

QByteArray writeOrderListRecord(const OrderListRecord& record);
// Nothing for fewer than ten items; items after the tenth are not read.
std::optional<OrderListRecord> readOrderListRecord(const QList<QByteArray>& items);
QList<QByteArray> orderListItems(const OrderListRecord& record);

// One deal of deal.dll: fourteen items.
struct DealListRecord
{
    QByteArray contract;
    QByteArray code;
    QByteArray name;
    QByteArray last; // the stock's price now
    QByteArray kind; // the order kind's name ("买入") or letter
    QByteArray orderPrice;
    QByteArray quantity;
    QByteArray profitCost;
    QByteArray orderTime;
    QByteArray dealPrice;
    QByteArray dealTime;
    QByteArray fee;
    QByteArray yield;
    QByteArray profit;

    friend bool operator==(const DealListRecord&, const DealListRecord&) = default;
};
inline constexpr qsizetype dealListItemCount = 14;

QByteArray writeDealListRecord(const DealListRecord& record);
// Nothing for fewer than fourteen items; items after the fourteenth are not read.
std::optional<DealListRecord> readDealListRecord(const QList<QByteArray>& items);
QList<QByteArray> dealListItems(const DealListRecord& record);

} // namespace morlix
