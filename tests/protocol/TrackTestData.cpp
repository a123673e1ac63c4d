/*
 * Builds a filled-in order record for the protocol tests and prints records and packets in failure
 * messages. GoogleTest finds PrintTo through the namespace of its argument, so the overloads stand
 * outside the test namespace.
 */
#include "TrackTestData.h"

#include "common/GbkCodec.h"

namespace morlix::test {

TrackOrderRecord sampleRecord(QByteArray orderNo, quint8 status, QByteArray expertId, qint32 serverId)
{
    TrackOrderRecord r;
    r.OrderNo = std::move(orderNo);
    r.ServerId = serverId;
    r.AuxInt1 = -7;
    r.ExpertId = std::move(expertId);
    r.ExpertName = toGbk(u"股神老王");
    r.StockCode = "SHSE600519";
    r.StockName = toGbk(u" 茅台 ");
    r.AuxByte1 = 0xA1;
    r.OrderType = 'r';
    r.OrderPrice = 1680500;
    r.OrderVolume = 300;
    // Whole days plus a fraction of a day: 0.3958333333 of 24 hours is 9.5 hours, and the deal's
    // 0.3965277778 is one minute later.
    r.OrderTime = 46006.3958333333; // 2025-12-15 09:30
    // Only status 1 gets a deal price and time; any other status leaves both at zero.
    r.DealPrice = status == 1 ? 1680000 : 0;
    r.DealTime = status == 1 ? 46006.3965277778 : 0;
    r.AuxInt2 = 123456;
    r.Status = status;
    r.AuxByte2 = 0xB2;
    r.AuxByte3 = 0xC3;
    return r;
}

} // namespace morlix::test

namespace morlix {

void PrintTo(const TrackOrderRecord& record, std::ostream* os)
{
    *os << "record " << record.OrderNo.toHex().constData() << " of " << record.ExpertId.toHex().constData()
        << " on " << record.ServerId << " status " << int(record.Status);
}

void PrintTo(const TrackPacket& packet, std::ostream* os)
{
    *os << "packet type " << int(packet.header.Type) << " length " << packet.header.Length << " body "
        << packet.body.size() << (packet.bodyDropped ? " dropped" : "");
}

} // namespace morlix
