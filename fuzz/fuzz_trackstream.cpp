// Bytes from the tracking server: any stream decodes without crashing, decodes the same however it is
// cut into reads, and every record it yields survives an encode and decode unchanged.
#include "protocol/TrackStreamDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The items as bytes, so that records holding NaN dates still compare equal to themselves.
QByteArray flatten(const std::vector<morlix::TrackStreamItem>& items)
{
    QByteArray out;
    for (const morlix::TrackStreamItem& item : items) {
        if (const auto* packet = std::get_if<morlix::TrackPacket>(&item)) {
            out += 'P' + packet->header.toBytes() + QByteArray::number(packet->body.size()) + packet->body +
                   (packet->bodyDropped ? 'D' : 'K');
        } else {
            out += 'R' + morlix::encodeTrackOrderRecord(std::get<morlix::TrackOrderRecord>(item));
        }
    }
    return out;
}

std::vector<morlix::TrackStreamItem> concat(std::vector<morlix::TrackStreamItem> a,
                                            const std::vector<morlix::TrackStreamItem>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    morlix::TrackStreamDecoder whole;
    const auto items = whole.feed(bytes);

    const qsizetype cut = size == 0 ? 0 : static_cast<qsizetype>(data[0] % (size + 1));
    morlix::TrackStreamDecoder pieces;
    const auto split = concat(pieces.feed(bytes.first(cut)), pieces.feed(bytes.sliced(cut)));
    if (flatten(items) != flatten(split)) {
        std::abort();
    }

    for (const morlix::TrackStreamItem& item : items) {
        if (const auto* record = std::get_if<morlix::TrackOrderRecord>(&item)) {
            const QByteArray encoded = morlix::encodeTrackOrderRecord(*record);
            const auto again = morlix::decodeTrackOrderRecord(encoded);
            if (!again.ok() || morlix::encodeTrackOrderRecord(*again) != encoded) {
                std::abort();
            }
        } else if (const auto& packet = std::get<morlix::TrackPacket>(item);
                   packet.header.Type == morlix::ptLoginOk) {
            (void)morlix::parseExpertListText(packet.body);
        }
    }
    return 0;
}
