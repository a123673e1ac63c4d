#pragma once

#include "protocol/TrackProtocol.h"
#include "protocol/TrackStreamDecoder.h"

#include <ostream>

namespace morlix::test {

// A record with every field set to a distinct value, so that a field read from the wrong place shows.
TrackOrderRecord sampleRecord(QByteArray orderNo = "A0001", quint8 status = 0,
                              QByteArray expertId = "expert1", qint32 serverId = 2);

} // namespace morlix::test

namespace morlix {
// Readable failure messages for the decoder's items.
void PrintTo(const TrackOrderRecord& record, std::ostream* os);
void PrintTo(const TrackPacket& packet, std::ostream* os);
} // namespace morlix
