/*
 * Takes list replies apart and maps their items to records and back. readListRecords cuts a body
 * into item lists, and the two record readers assign those items by place. orderListItems and
 * dealListItems set the order for writing, so each must keep the same order as its struct and its
 * reader.
 */
#include "protocol/OrderListRecords.h"

#include "protocol/RecordText.h"

namespace morlix {

QList<QList<QByteArray>> readListRecords(QByteArrayView body)
{
    // Must outlive the loops, which walk views of its bytes; the items are copied out before it
    // goes.
    const QByteArray text = withoutBlanks(body);
    QList<QList<QByteArray>> records;
    for (QByteArrayView record : splitRecordText(text, ';')) {
        for (QByteArrayView line : splitRecordText(record, '\n')) {
            // Done before the empty test, so that a line holding only a CR is skipped too.
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            QList<QByteArray> items;
            for (QByteArrayView item : splitRecordText(line, ','))
                items.append(item.toByteArray());
            records.append(std::move(items));
        }
    }
    return records;
}

QByteArray writeListRecords(const QList<QByteArray>& records)
{
    return joinRecords(records, ';');
}

QList<QByteArray> orderListItems(const OrderListRecord& r)
{
    return {r.contract, r.code,      r.name,      r.kind,     r.price,
            r.quantity, r.orderTime, r.dealPrice, r.dealTime, r.status};
}

QByteArray writeOrderListRecord(const OrderListRecord& record)
{
    return orderListItems(record).join(',');
}

std::optional<OrderListRecord> readOrderListRecord(const QList<QByteArray>& items)
{
    if (items.size() < orderListItemCount)
        return std::nullopt;
    return OrderListRecord{items[0], items[1], items[2], items[3], items[4],
                           items[5], items[6], items[7], items[8], items[9]};
}

QList<QByteArray> dealListItems(const DealListRecord& r)
{
    // The members share one type, so two swapped places would still compile and only show up as
    // wrong data.
    return {r.contract,   r.code,      r.name,      r.last,     r.kind, r.orderPrice, r.quantity,
            r.profitCost, r.orderTime, r.dealPrice, r.dealTime, r.fee,  r.yield,      r.profit};
}

QByteArray writeDealListRecord(const DealListRecord& record)
{
    return dealListItems(record).join(',');
}

std::optional<DealListRecord> readDealListRecord(const QList<QByteArray>& items)
{
    // Must stay ahead of the indexing below, which relies on fourteen items being there.
    if (items.size() < dealListItemCount)
        return std::nullopt;
    // Kind is item 4 here but item 3 in an order, because the last price comes before it.
    return DealListRecord{items[0], items[1], items[2], items[3],  items[4],  items[5],  items[6],
                          items[7], items[8], items[9], items[10], items[11], items[12], items[13]};
}

} // namespace morlix
