/*
 * Builds the record pushed to followers from a stored order and its expert's account.
 * trackRecordOf() fills the fields one by one, using gbkPrefix() to fit names to their fixed
 * widths and oleTime() to join a day and a clock time into one number.
 */
#include "push/TrackRecords.h"

#include "common/GbkCodec.h"
#include "http/ApplicationEndpoints.h"
#include "store/AccountKeys.h"

#include <QDate>
#include <QTime>

namespace morlix::server {

namespace {

double oleTime(const QString& day, const QByteArray& time, const QDate& today)
{
    // An order filed under Monday but placed on Friday evening gets Friday's date. An invalid date
    // sorts before any valid one, so qMin() keeps it and the result is 0.
    const QDate date = qMin(QDate::fromString(day, Qt::ISODate), today);
    const QTime clock = QTime::fromString(QString::fromLatin1(time), QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !clock.isValid())
        return 0;
    return dateTimeToOleDate(QDateTime(date, clock));
}

} // namespace

QByteArray gbkPrefix(const QByteArray& gbk, int width)
{
    qsizetype end = 0;
    while (end < gbk.size()) {
        // A byte from 0x81 up starts a two-byte character. With width 5 and three such characters,
        // end stops at 4, since 6 would not fit.
        const qsizetype step = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + step > width)
            break;
        end += step;
    }
    return gbk.left(end);
}

TrackOrderRecord trackRecordOf(const OrderView& order, const Account& expert, int serverId,
                               const QDate& today)
{
    TrackOrderRecord record;
    record.OrderNo = QByteArray::number(order.id);
    record.ServerId = serverId;
    record.ExpertId = accountKey(expert);
    record.ExpertName = gbkPrefix(toGbk(shownName(expert)), ExpertNameWidth);
    record.StockCode = trackStockCodeField(order.code);
    record.StockName = gbkPrefix(order.stockName, StockNameWidth);
    record.OrderType = order.kind;
    record.OrderPrice = order.price;
    record.OrderVolume = order.quantity;
    record.OrderTime = oleTime(order.day, order.orderTime, today);
    record.Status = static_cast<quint8>(order.status);
    // Other orders keep the record's default deal price and time.
    if (order.status == 1 && order.dealPrice > 0) {
        record.DealPrice = order.dealPrice;
        record.DealTime = oleTime(order.day, order.dealTime, today);
    }
    return record;
}

} // namespace morlix::server
