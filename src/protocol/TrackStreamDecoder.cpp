/*
 * Cuts a byte stream into tracking packets with a state machine that keeps its place between calls
 * of feed. Each packet starts in the Header stage; startPacket then picks the stage for its body,
 * and the machine returns to Header when m_remaining or the gathered body says the packet is
 * complete. m_pending holds only the piece being gathered and must be empty whenever a new piece
 * begins.
 */
#include "protocol/TrackStreamDecoder.h"

#include <algorithm>

namespace morlix {

namespace {

// Moves bytes from the front of `in` to `pending` until it holds `size` bytes or `in` is used up.
void gather(QByteArrayView& in, QByteArray& pending, qsizetype size)
{
    const qsizetype n = std::min(in.size(), size - pending.size());
    pending.append(in.first(n));
    in = in.sliced(n);
}

// The next `size` bytes from `in`, without a copy when they are all there and nothing is pending;
// empty while they are incomplete.
QByteArrayView takeWhole(QByteArrayView& in, QByteArray& pending, qsizetype size)
{
    if (pending.isEmpty() && in.size() >= size) {
        const QByteArrayView whole = in.first(size);
        in = in.sliced(size);
        // The result points into the caller's bytes here and into pending below, so it has to be
        // used before pending is cleared.
        return whole;
    }
    gather(in, pending, size);
    return pending.size() == size ? QByteArrayView(pending) : QByteArrayView();
}

} // namespace

std::vector<TrackStreamItem> TrackStreamDecoder::feed(QByteArrayView in)
{
    std::vector<TrackStreamItem> items;
    // Each pass takes at least one byte, so the loop ends. This holds because startPacket finishes
    // a packet of Length 0 itself and never enters Body or Skip with nothing to read.
    while (!in.isEmpty()) {
        switch (m_stage) {
        case Stage::Header: {
            const QByteArrayView header = takeWhole(in, m_pending, TrackHeaderSize);
            if (header.isEmpty()) {
                break;
            }
            const bool valid = IsValidTrackHeader(header);
            if (valid) {
                // The header is copied out before m_pending is cleared, since the view may point
                // into it.
                m_header = TrackHeader::fromBytes(header).value();
            }
            m_pending.clear();
            if (valid) {
                startPacket(items);
            } else {
                ++m_droppedHeaders;
            }
            break;
        }
        case Stage::Body:
            gather(in, m_pending, m_header.Length);
            if (m_pending.size() == m_header.Length) {
                finishBody(items);
            }
            break;
        case Stage::Records: {
            const QByteArrayView record = takeWhole(in, m_pending, TrackOrderRecordSize);
            if (record.isEmpty()) {
                break;
            }
            items.emplace_back(decodeTrackOrderRecord(record).value());
            m_pending.clear();
            m_remaining -= TrackOrderRecordSize;
            // With Length 400, two records leave 80 bytes, too few for a third, and these go to
            // Skip.
            if (m_remaining < TrackOrderRecordSize) {
                m_stage = m_remaining > 0 ? Stage::Skip : Stage::Header;
            }
            break;
        }
        case Stage::Skip: {
            const qsizetype n = static_cast<qsizetype>(std::min<qint64>(in.size(), m_remaining));
            in = in.sliced(n);
            m_remaining -= n;
            if (m_remaining == 0) {
                m_stage = Stage::Header;
            }
            break;
        }
        }
    }
    return items;
}

void TrackStreamDecoder::startPacket(std::vector<TrackStreamItem>& items)
{
    m_remaining = m_header.Length;
    // Tested before the size limit: match data is decoded record by record, so its Length may
    // exceed MaxBodySize.
    if (m_header.Type == ptMatchData) {
        items.emplace_back(TrackPacket{m_header, {}, false});
        m_stage = m_remaining >= TrackOrderRecordSize ? Stage::Records
                  : m_remaining > 0                   ? Stage::Skip
                                                      : Stage::Header;
    } else if (m_remaining > MaxBodySize) {
        items.emplace_back(TrackPacket{m_header, {}, true});
        m_stage = Stage::Skip;
    } else if (m_remaining == 0) {
        items.emplace_back(TrackPacket{m_header, {}, false});
        m_stage = Stage::Header;
    } else {
        // At most MaxBodySize is reserved, as longer bodies were sent to Skip above.
        m_pending.reserve(m_header.Length);
        m_stage = Stage::Body;
    }
}

void TrackStreamDecoder::finishBody(std::vector<TrackStreamItem>& items)
{
    items.emplace_back(TrackPacket{m_header, std::move(m_pending), false});
    m_pending = QByteArray();
    m_remaining = 0;
    m_stage = Stage::Header;
}

void TrackStreamDecoder::reset()
{
    m_stage = Stage::Header;
    // Without this, leftover bytes would be joined to the new connection's first header. m_header
    // may stay, since the next valid header replaces it.
    m_pending.clear();
    m_remaining = 0;
}

} // namespace morlix
