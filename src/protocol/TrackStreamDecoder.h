#pragma once

#include "protocol/TrackProtocol.h"

#include <QByteArray>

#include <variant>
#include <vector>

namespace morlix {

// A packet whose header passed validation. For ptMatchData it is reported as soon as the header is
// there, with an empty body, and its records follow one by one as TrackOrderRecord items. Every
// other packet is reported once its whole body has arrived, or at once when its body is too long to
// keep (see bodyDropped).
struct TrackPacket
{
    TrackHeader header;
    QByteArray body;
    // The body was longer than TrackStreamDecoder::MaxBodySize: it was read past and dropped, and
    // body is empty.
    bool bodyDropped = false;
    bool operator==(const TrackPacket&) const = default;
};

using TrackStreamItem = std::variant<TrackPacket, TrackOrderRecord>;

// Reassembles packets from a byte stream read in pieces of any size (a header split over two reads,
// several packets in one read, a body in many pieces) and reports them in stream order. Rules:
// - a header that fails IsValidTrackHeader is dropped, 32 bytes, and the next 32 bytes are read as
//   a header: the stream stays usable;
// - every valid packet consumes exactly Length body bytes, whatever its type, so a body on a packet
//   that should have none never reads as the next header;
// - a body other than ptMatchData's (the ExpertListText of ptLoginOk, the request body of client
//   packets) is kept whole up to MaxBodySize; a longer one is read past without being kept, so a
//   damaged Length cannot make the client hold gigabytes;
// - a ptMatchData body is read 160 bytes at a time and never kept whole; the bytes after its last
//   whole record (Length not a multiple of 160) are read past and dropped, and the next packet
//   starts right behind them.
class TrackStreamDecoder
{
public:
    // 1 MiB: tens of thousands of expert lines.
    static constexpr qint32 MaxBodySize = 1 << 20;

    // Reports what the bytes complete, after what earlier calls left incomplete.
    [[nodiscard]] std::vector<TrackStreamItem> feed(QByteArrayView bytes);
    // Forgets an incomplete packet, for a new connection.
    void reset();

    // Headers dropped since construction.
    qint64 droppedHeaders() const { return m_droppedHeaders; }

private:
    enum class Stage { Header, Body, Records, Skip };

    void startPacket(std::vector<TrackStreamItem>& items);
    void finishBody(std::vector<TrackStreamItem>& items);

    Stage m_stage = Stage::Header;
    TrackHeader m_header;
    // Bytes of the current header, record or kept body gathered so far.
    QByteArray m_pending;
    // Body bytes of the current packet still to come.
    qint64 m_remaining = 0;
    qint64 m_droppedHeaders = 0;
};

} // namespace morlix
