/*
 * Checks that the stream decoder delivers the same items however the bytes are cut into reads. A
 * fixed sample stream with its expected items is fed whole, in two or three pieces and byte by
 * byte. A decoder keeps its state between calls to feed, so a test that needs a clean start makes
 * a new one or calls reset. Further tests cover record counts, bodies over the size limit and
 * leaving a packet halfway.
 */
#include "TrackTestData.h"

#include "protocol/TrackStreamDecoder.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Builds an expected packet item. A negative length means the size of the body; an explicit one is
// for match data, where the header states a length but the item's body is empty because the
// records follow as items of their own.
TrackPacket packetOf(quint8 type, QByteArray body = {}, qint32 length = -1)
{
    TrackHeader header = BuildTrackHeader(TrackVersion);
    header.Type = type;
    header.Length = length < 0 ? static_cast<qint32>(body.size()) : length;
    return TrackPacket{header, std::move(body), false};
}

// The trailing bytes count toward the header's Length but form no record, so two records and 50
// bytes give 2 * 160 + 50 = 370.
QByteArray matchData(const std::vector<TrackOrderRecord>& records, int trailing = 0)
{
    QByteArray body;
    for (const TrackOrderRecord& r : records)
        body += encodeTrackOrderRecord(r);
    body += QByteArray(trailing, '\x33');
    return buildTrackPacket(ptMatchData, body);
}

// The cuts are positions from the start of the stream and must not decrease or pass its end. Two
// equal cuts feed an empty piece, which must change nothing.
std::vector<TrackStreamItem> feedInPieces(TrackStreamDecoder& decoder, const QByteArray& stream,
                                          const std::vector<qsizetype>& cuts)
{
    std::vector<TrackStreamItem> items;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        auto part = decoder.feed(QByteArrayView(stream).sliced(from, cut - from));
        items.insert(items.end(), part.begin(), part.end());
        from = cut;
    }
    auto rest = decoder.feed(QByteArrayView(stream).sliced(from));
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

// Greeting, login reply, a garbage header, order data with trailing bytes, a short order body, a
// type with no use but a body, a heartbeat.
struct SampleStream
{
    QByteArray bytes;
    std::vector<TrackStreamItem> items;
};

SampleStream sampleStream()
{
    SampleStream s;
    const TrackOrderRecord a = sampleRecord("A1", 0);
    const TrackOrderRecord b = sampleRecord("A1", 1, "other", 5);
    const QByteArray list = "1,abc,Wang\r\n2,def";
    // The 32 bytes of 0x41 fill one header with a wrong magic. The decoder drops exactly that many
    // and must find the order data right behind them; after the 50 trailing bytes, too, the next
    // header must be met on its first byte.
    s.bytes = buildTrackPacket(ptConnected) + buildTrackPacket(ptLoginOk, list) + QByteArray(32, '\x41') +
              matchData({a, b}, 50) + matchData({}, 159) + buildTrackPacket(19, "0123456789") +
              buildTrackPacket(ptHeartbeat);
    s.items = {
        packetOf(ptConnected),          packetOf(ptLoginOk, list),  packetOf(ptMatchData, {}, 370), a, b,
        packetOf(ptMatchData, {}, 159), packetOf(19, "0123456789"), packetOf(ptHeartbeat)};
    return s;
}

TEST(TrackStreamDecoder, WholeStream)
{
    const SampleStream s = sampleStream();
    TrackStreamDecoder decoder;
    EXPECT_EQ(decoder.feed(s.bytes), s.items);
    EXPECT_EQ(decoder.droppedHeaders(), 1);
}

TEST(TrackStreamDecoder, SplitAtEveryPosition)
{
    const SampleStream s = sampleStream();
    // Both ends are included, so an empty first read and an empty last read are tested as well.
    for (qsizetype cut = 0; cut <= s.bytes.size(); ++cut) {
        TrackStreamDecoder decoder;
        ASSERT_EQ(feedInPieces(decoder, s.bytes, {cut}), s.items) << "cut at " << cut;
    }
}

TEST(TrackStreamDecoder, SplitTwiceAroundEveryPosition)
{
    // Header split over two reads, body in three pieces, and every mix of them.
    const SampleStream s = sampleStream();
    for (qsizetype first = 0; first < s.bytes.size(); first += 7) {
        for (qsizetype second = first; second <= s.bytes.size(); second += 13) {
            TrackStreamDecoder decoder;
            ASSERT_EQ(feedInPieces(decoder, s.bytes, {first, second}), s.items) << first << " " << second;
        }
    }
}

TEST(TrackStreamDecoder, OneByteAtATime)
{
    const SampleStream s = sampleStream();
    std::vector<qsizetype> cuts;
    for (qsizetype i = 1; i < s.bytes.size(); ++i)
        cuts.push_back(i);
    TrackStreamDecoder decoder;
    EXPECT_EQ(feedInPieces(decoder, s.bytes, cuts), s.items);
}

TEST(TrackStreamDecoder, RecordCountFollowsLength)
{
    const QByteArray two = matchData({sampleRecord("1"), sampleRecord("2")});
    TrackStreamDecoder decoder;
    EXPECT_EQ(decoder.feed(two).size(), 3u) << "header and two records for Length 320";

    // The same decoder goes on: 159 bytes are one short of a record, so only the packet item
    // comes.
    const std::vector<TrackStreamItem> none = decoder.feed(matchData({}, 159));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(std::get<TrackPacket>(none[0]).header.Length, 159);
}

TEST(TrackStreamDecoder, OverlongBodyIsReadPastAndDropped)
{
    const qint32 length = TrackStreamDecoder::MaxBodySize + 1;
    TrackHeader header = BuildTrackHeader(TrackVersion);
    header.Type = ptLoginOk;
    header.Length = length;
    TrackStreamDecoder decoder;
    // The packet item is delivered as soon as its header is known to announce too much, without
    // waiting for the rest of the body.
    const auto first = decoder.feed(header.toBytes() + QByteArray(1000, 'x'));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(std::get<TrackPacket>(first[0]).bodyDropped);
    EXPECT_TRUE(std::get<TrackPacket>(first[0]).body.isEmpty());
    // This leaves one byte of the body outstanding. Skipped bytes produce no items, and the final
    // z must end the body so that the heartbeat behind it is read as a header.
    EXPECT_TRUE(decoder.feed(QByteArray(length - 1000 - 1, 'y')).empty());
    const auto next = decoder.feed(QByteArray("z") + buildTrackPacket(ptHeartbeat));
    EXPECT_EQ(next, std::vector<TrackStreamItem>{packetOf(ptHeartbeat)});

    // A body of exactly MaxBodySize is still kept; the limit is inclusive.
    TrackStreamDecoder atCap;
    const auto kept =
        atCap.feed(buildTrackPacket(ptLoginOk, QByteArray(TrackStreamDecoder::MaxBodySize, 'k')));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::get<TrackPacket>(kept[0]).body.size(), TrackStreamDecoder::MaxBodySize);
}

TEST(TrackStreamDecoder, ResetForgetsAnIncompletePacket)
{
    const QByteArray packet = matchData({sampleRecord()});
    TrackStreamDecoder decoder;
    // The header and 68 bytes of the record are in, so the packet item comes before its record is
    // complete. Without the reset, the 32 bytes of the greeting would be taken for part of the 92
    // still awaited.
    EXPECT_EQ(decoder.feed(packet.first(100)).size(), 1u);
    decoder.reset();
    EXPECT_EQ(decoder.feed(buildTrackPacket(ptConnected)),
              std::vector<TrackStreamItem>{packetOf(ptConnected)});
}

} // namespace
} // namespace morlix::test
