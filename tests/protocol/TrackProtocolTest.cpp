/*
 * Pins the byte layout of the track protocol and the text formats carried in it. Packets are a
 * 32-byte header and a body whose size the header states; the tests first compare single bytes at
 * fixed offsets, then send values through an encoder and its decoder and expect them back. The
 * offset tests are needed besides the round trips, because an encoder and a decoder that are wrong
 * in the same way would still agree with each other. The last part covers the conversions of
 * dates, prices, stock codes and expert lists. Test records come from sampleRecord.
 */
#include "TrackTestData.h"

#include "common/GbkCodec.h"
#include "protocol/TrackProtocol.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace morlix::test {
namespace {

// Writes a header by hand, without the code under test, so that invalid ones can be made too. The
// magic must hold at least 6 bytes, since that many are copied; bytes 12 to 31 stay zero.
QByteArray headerBytes(QByteArrayView magic, quint8 version, quint8 type, qint32 length)
{
    QByteArray bytes(TrackHeaderSize, '\0');
    std::memcpy(bytes.data(), magic.data(), 6);
    bytes[6] = static_cast<char>(version);
    bytes[7] = static_cast<char>(type);
    qToLittleEndian<qint32>(length, bytes.data() + 8);
    return bytes;
}

// The offset need not be a multiple of four: the server id of a request lies at 32 + 31 = 63, and
// qFromLittleEndian reads from unaligned addresses.
qint32 int32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

TEST(TrackHeader, BuiltHeaderLayout)
{
    const QByteArray bytes = BuildTrackHeader(0).toBytes();
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(bytes.first(6), QByteArray("MORLIX"));
    EXPECT_EQ(bytes[6], 3) << "version 0 means 3";
    // From byte 7 on these are the type, four length bytes and twenty reserved bytes, all zero in
    // a fresh header.
    EXPECT_EQ(bytes.sliced(7), QByteArray(25, '\0'));
    EXPECT_EQ(BuildTrackHeader(7).Version, 7);
    const TrackHeader back = TrackHeader::fromBytes(bytes).value();
    EXPECT_EQ(back, BuildTrackHeader(3));
}

TEST(TrackHeader, Validation)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    QByteArray noisy = headerBytes("MORLIX", 200, 16, 320);
    noisy.replace(12, 20, QByteArray(20, '\x5a'));
    // The check looks at the size, the magic without regard to case, a type of at most 19 and a
    // length that is not negative. It sets no upper limit on the length; TrackStreamDecoder deals
    // with overlong bodies through its MaxBodySize.
    const Case cases[] = {
        {"plain", headerBytes("MORLIX", 3, 8, 0), true},
        {"small letters", headerBytes("morlix", 3, 8, 0), true},
        {"mixed letters", headerBytes("MoRlIx", 3, 16, 160), true},
        {"version and reserved not looked at", noisy, true},
        {"type 19", headerBytes("MORLIX", 3, 19, 0), true},
        {"type 20", headerBytes("MORLIX", 3, 20, 0), false},
        {"type 255", headerBytes("MORLIX", 3, 255, 0), false},
        {"negative length", headerBytes("MORLIX", 3, 10, -1), false},
        {"largest length", headerBytes("MORLIX", 3, 10, std::numeric_limits<qint32>::max()), true},
        {"wrong magic", headerBytes("MORLIY", 3, 8, 0), false},
        {"short", headerBytes("MORLIX", 3, 8, 0).first(31), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidTrackHeader(c.bytes), c.valid) << c.name;
}

// A request is 32 header bytes and a fixed body of 160: a length byte, 30 bytes for the user id, a
// 32-bit server id at body offset 31 and 125 zero bytes. The size does not depend on the id.
TEST(TrackRequest, FieldsInPlace)
{
    const QByteArray packet = BuildTrackRequest(ptHeartbeat, "1001X5678", 12);
    ASSERT_EQ(packet.size(), 192);
    EXPECT_EQ(packet.first(6), QByteArray("MORLIX"));
    EXPECT_EQ(packet[6], 3);
    EXPECT_EQ(packet[7], ptHeartbeat);
    EXPECT_EQ(int32At(packet, 8), 160);
    EXPECT_EQ(packet.sliced(12, 20), QByteArray(20, '\0'));
    EXPECT_EQ(packet[32], 9);
    EXPECT_EQ(packet.sliced(33, 9), QByteArray("1001X5678"));
    // The nine id bytes end at 42, and the rest of the 30-byte room, 21 bytes up to the server id
    // at 63, must be cleared.
    EXPECT_EQ(packet.sliced(42, 21), QByteArray(21, '\0'));
    EXPECT_EQ(int32At(packet, 32 + 31), 12);
    EXPECT_EQ(packet.sliced(32 + 35), QByteArray(125, '\0'));
    EXPECT_EQ(BuildTrackRequest(ptRequestOrders, "u", 1)[7], ptRequestOrders);
}

TEST(TrackRequest, LongUserIdIsCutTo30Bytes)
{
    const QByteArray id35 = "12345678901234567890123456789012345";
    const QByteArray packet = BuildTrackRequest(ptRequestOrders, id35, -3);
    EXPECT_EQ(static_cast<quint8>(packet[32]), 30);
    EXPECT_EQ(packet.sliced(33, 30), id35.first(30));
    const auto body = decodeTrackRequestBody(packet.sliced(32));
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body->UserId, id35.first(30));
    EXPECT_EQ(body->ServerId, -3);
    // Starting one byte later leaves 159 bytes, one short of a body, which must be refused even
    // though the bytes past offset 35 are only filler.
    EXPECT_FALSE(decodeTrackRequestBody(packet.sliced(33)).ok());
}

// The login reuses the header the server sent: the spelling of the magic, the version and the
// reserved bytes go back unchanged, and only type and length are replaced. A header built afresh
// would lose these values.
TEST(TrackRequest, LoginEchoesTheGreetingHeader)
{
    QByteArray greeting = headerBytes("morLIX", 7, ptConnected, 0);
    for (int i = 12; i < 32; ++i)
        greeting[i] = static_cast<char>(i);
    const QByteArray login = BuildTrackLogin(TrackHeader::fromBytes(greeting).value(), "user", 4);
    ASSERT_EQ(login.size(), 192);
    EXPECT_EQ(login.first(6), QByteArray("morLIX"));
    EXPECT_EQ(login[6], 7);
    EXPECT_EQ(login[7], ptLogin);
    EXPECT_EQ(int32At(login, 8), 160);
    EXPECT_EQ(login.sliced(12, 20), greeting.sliced(12, 20));
    EXPECT_EQ(login.sliced(32), BuildTrackRequest(ptHeartbeat, "user", 4).sliced(32));
}

TEST(TrackPacket, ServerPacketCarriesItsBodyLength)
{
    const QByteArray packet = buildTrackPacket(ptLoginOk, "1,abc");
    EXPECT_TRUE(IsValidTrackHeader(packet));
    EXPECT_EQ(packet[7], ptLoginOk);
    // Server packets state the real size of their body, 5 here, unlike requests with their fixed
    // 160.
    EXPECT_EQ(int32At(packet, 8), 5);
    EXPECT_EQ(packet.sliced(32), QByteArray("1,abc"));
    EXPECT_EQ(buildTrackPacket(ptHeartbeat).size(), 32);
}

TEST(CountedString, LengthByteNeverReadsPastTheField)
{
    // One length byte and 30 text bytes, followed by text that would show up in the result if a
    // length of 31 or 255 were believed.
    QByteArray field(31, 'x');
    field.append("behind");
    const std::pair<quint8, int> cases[] = {{0, 0}, {5, 5}, {30, 30}, {31, 30}, {255, 30}};
    for (const auto& [lengthByte, expected] : cases) {
        field[0] = static_cast<char>(lengthByte);
        EXPECT_EQ(readCountedString(field, 30).value(), QByteArray(expected, 'x')) << int(lengthByte);
    }
}

TEST(CountedString, WriteCutsAndClearsTheRoom)
{
    // The filler 0xFF marks bytes that must not be touched. Written at offset 1 with a width of 8,
    // the field covers bytes 1 to 9, so bytes 0, 10 and 11 keep it.
    QByteArray out(12, '\xff');
    writeCountedString(out, 1, 8, "abcdefghijk");
    // The literal is split after the length byte because a hex escape takes all hex digits that
    // follow, and "abcdef" would be swallowed by it.
    EXPECT_EQ(out, QByteArray("\xff\x08"
                              "abcdefgh\xff\xff",
                              12));
    // A shorter text over a longer one must zero the remaining room, or cdefgh from the first
    // write would go out on the wire behind ab.
    writeCountedString(out, 1, 8, "ab");
    EXPECT_EQ(out, QByteArray("\xff\x02"
                              "ab\0\0\0\0\0\0\xff\xff",
                              12));
}

// Texts take one length byte plus their full width, so the next field does not move with the text:
// the field at 24 with width 30 puts the next one at 55, and that one puts the stock code at 86.
// Changing a width shifts everything behind it.
TEST(TrackOrderRecord, EncodedFieldsLieAtTheirOffsets)
{
    const TrackOrderRecord r = sampleRecord("A0001", 1);
    const QByteArray bytes = encodeTrackOrderRecord(r);
    ASSERT_EQ(bytes.size(), 160);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes.sliced(1, 5), QByteArray("A0001"));
    // A text of width 12 ends at byte 12; three filler bytes bring the next integer to offset 16.
    // Likewise bytes 108 to 111 bring the 64-bit price to 112.
    EXPECT_EQ(bytes.sliced(13, 3), QByteArray(3, '\0'));
    EXPECT_EQ(int32At(bytes, 16), 2);
    EXPECT_EQ(int32At(bytes, 20), -7);
    EXPECT_EQ(bytes[24], 7);
    EXPECT_EQ(bytes.sliced(25, 7), QByteArray("expert1"));
    EXPECT_EQ(static_cast<quint8>(bytes[55]), r.ExpertName.size());
    EXPECT_EQ(bytes.sliced(56, r.ExpertName.size()), r.ExpertName);
    EXPECT_EQ(bytes.sliced(87, 10), QByteArray("SHSE600519"));
    EXPECT_EQ(static_cast<quint8>(bytes[97]), r.StockName.size());
    EXPECT_EQ(static_cast<quint8>(bytes[106]), 0xA1);
    EXPECT_EQ(bytes[107], 'r');
    EXPECT_EQ(bytes.sliced(108, 4), QByteArray(4, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData() + 112), 1680500);
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData() + 120), 300);
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 128), r.OrderTime);
    EXPECT_EQ(qFromLittleEndian<qint64>(bytes.constData() + 136), 1680000);
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 144), r.DealTime);
    EXPECT_EQ(int32At(bytes, 152), 123456);
    EXPECT_EQ(bytes[156], 1);
    EXPECT_EQ(static_cast<quint8>(bytes[157]), 0xB2);
    // This filler byte lies between two used ones and is written as zero.
    EXPECT_EQ(bytes[158], 0);
    EXPECT_EQ(static_cast<quint8>(bytes[159]), 0xC3);

    const auto back = decodeTrackOrderRecord(bytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, r);
}

TEST(TrackOrderRecord, GapsAreNotReadAndLongLengthsStayInTheirFields)
{
    // The filler bytes are set to noise, and the decoded record must still equal the clean one, so
    // a decoder must neither check nor keep them.
    QByteArray bytes = encodeTrackOrderRecord(sampleRecord());
    for (int gap : {13, 14, 15, 108, 109, 110, 111, 158})
        bytes[gap] = '\x77';
    bytes[86] = '\xff'; // stock code length byte far beyond its width of 10
    const auto r = decodeTrackOrderRecord(bytes);
    ASSERT_TRUE(r.ok());
    // The length 255 is limited to 10. The code fills its field completely, so the full text comes
    // back and the name behind it is not drawn in.
    EXPECT_EQ(r->StockCode, QByteArray("SHSE600519"));
    EXPECT_EQ(r->StockName, sampleRecord().StockName);
    TrackOrderRecord expected = sampleRecord();
    EXPECT_EQ(*r, expected);
    EXPECT_FALSE(decodeTrackOrderRecord(bytes.first(159)).ok());
}

TEST(TrackOrderRecord, EncoderCutsTextsToTheirWidths)
{
    // Text that is too long is cut without an error, 20 bytes to 12 and 40 to 30, so a caller that
    // needs the whole text must check its length beforehand.
    TrackOrderRecord r = sampleRecord();
    r.OrderNo = QByteArray(20, '9');
    r.ExpertName = QByteArray(40, 'n');
    const auto back = decodeTrackOrderRecord(encodeTrackOrderRecord(r));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->OrderNo, QByteArray(12, '9'));
    EXPECT_EQ(back->ExpertName, QByteArray(30, 'n'));
    EXPECT_EQ(back->ExpertId, r.ExpertId);
}

// Every decoder refuses bytes shorter than its fixed part, in every build, instead of reading past them.
TEST(TrackDecoders, RefuseInputShorterThanTheirFixedPart)
{
    const QByteArray packet = BuildTrackRequest(ptLogin, "1001X5678", 3);
    const QByteArray record = encodeTrackOrderRecord(sampleRecord());
    // The lambdas reduce decoders with different result types to one question, success or not.
    // Each row has the smallest input that must be accepted.
    const struct
    {
        const char* name;
        std::function<bool(QByteArrayView)> decodes;
        QByteArray whole;
    } cases[] = {
        {"header", [](QByteArrayView b) { return TrackHeader::fromBytes(b).ok(); }, packet.first(32)},
        {"request body", [](QByteArrayView b) { return decodeTrackRequestBody(b).ok(); }, packet.sliced(32)},
        {"order record", [](QByteArrayView b) { return decodeTrackOrderRecord(b).ok(); }, record},
        {"counted string", [](QByteArrayView b) { return readCountedString(b, 30).ok(); },
         packet.sliced(32, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.decodes(c.whole)) << c.name;
        // For the counted string, the last size is 30 of 31 bytes. It is refused although the id
        // has only nine bytes, because the whole field must be there, not just the text in use.
        for (const qsizetype size : {qsizetype(0), qsizetype(1), c.whole.size() - 1})
            EXPECT_FALSE(c.decodes(c.whole.first(size))) << c.name << " of " << size << " bytes";
    }
}

// The buffer grows to 2 + 1 + 3 = 6 bytes. The skipped byte at offset 1 becomes zero, and the text
// is still cut to its width.
TEST(CountedString, WriteGrowsAShortBuffer)
{
    QByteArray out("\x01", 1);
    writeCountedString(out, 2, 3, "abcd");
    EXPECT_EQ(out, QByteArray("\x01\0\x03"
                              "abc",
                              6));
}

TEST(TrackRoundTrip, HeaderFieldsComeBack)
{
    TrackHeader odd = BuildTrackHeader(0xFF);
    odd.Magic = {'m', 'o', 'r', 'L', 'I', 'X'};
    odd.Type = ptRequestOrders;
    odd.Length = std::numeric_limits<qint32>::max();
    // Values from 0xE0 up are negative where char is signed, so a faulty conversion would show in
    // the comparison.
    for (size_t i = 0; i < odd.Reserved.size(); ++i)
        odd.Reserved.at(i) = static_cast<char>(0xE0 + i);
    // Conversion and validation are separate: a length of -1 comes back from fromBytes as it was,
    // and refusing it is the task of IsValidTrackHeader.
    TrackHeader negative = BuildTrackHeader(1);
    negative.Length = -1;
    for (const TrackHeader& header : {BuildTrackHeader(0), odd, negative})
        EXPECT_EQ(TrackHeader::fromBytes(header.toBytes()).value(), header)
            << header.toBytes().toHex().constData();
}

TEST(TrackRoundTrip, RequestBodyValuesComeBack)
{
    // The 30-byte id fills its room exactly. The last id starts with a zero byte and must keep all
    // three bytes, since the length byte, not a terminator, marks the end.
    const TrackRequestBody bodies[] = {
        {"", 0},
        {"1001X5678", 12},
        {QByteArray(30, 'z'), std::numeric_limits<qint32>::min()},
        {toGbk(u"专家一号"), std::numeric_limits<qint32>::max()},
        {QByteArray("\0\xff\x01", 3), -1},
    };
    for (const TrackRequestBody& body : bodies) {
        EXPECT_EQ(decodeTrackRequestBody(encodeTrackRequestBody(body)).value(), body)
            << body.UserId.toHex().constData();
        const QByteArray login = BuildTrackLogin(BuildTrackHeader(0), body.UserId, body.ServerId);
        EXPECT_EQ(decodeTrackRequestBody(QByteArrayView(login).sliced(TrackHeaderSize)).value(), body);
    }
}

TEST(TrackRoundTrip, OrderRecordValuesComeBack)
{
    // Fills the fields to their limits. The name of 15 Chinese characters takes 30 bytes in GBK
    // and the stock name of four takes 8, the exact widths; one more character would be cut.
    TrackOrderRecord full = sampleRecord(QByteArray(12, '7'), 1, QByteArray(30, 'e'), -5);
    full.ExpertName = toGbk(u"十五个汉字的名字正好三十字节长");
    full.StockName = toGbk(u"四个汉字");
    full.OrderPrice = std::numeric_limits<qint64>::max();
    full.OrderVolume = std::numeric_limits<qint64>::min();
    full.AuxInt1 = std::numeric_limits<qint32>::min();
    full.AuxInt2 = std::numeric_limits<qint32>::max();
    // These two dates lie at the ends of the range that oleDateToDateTime accepts. The record
    // carries times as plain doubles, so nothing is rounded on the way.
    full.OrderTime = -657434.0;
    full.DealTime = 2958465.999;
    full.OrderType = '\xff';
    full.Status = 0xFF;
    const TrackOrderRecord records[] = {TrackOrderRecord{}, sampleRecord(), sampleRecord("B7", 1), full};
    for (const TrackOrderRecord& record : records)
        EXPECT_EQ(decodeTrackOrderRecord(encodeTrackOrderRecord(record)).value(), record)
            << record.OrderNo.constData();
}

TEST(TrackRoundTrip, StockCodeComesBackBehindItsMarket)
{
    // The field is a two-letter market, two blanks and the code, 10 bytes for a six-digit code. In
    // these cases a first digit of 5, 6 or 9 leads to SH; 0, 3 and an empty code lead to SZ.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"600000", "SH  600000"}, {"510050", "SH  510050"}, {"900901", "SH  900901"},
        {"000001", "SZ  000001"}, {"300750", "SZ  300750"}, {"", "SZ  "},
    };
    for (const auto& [code, field] : cases) {
        EXPECT_EQ(trackStockCodeField(code), field) << code.constData();
        TrackOrderRecord record;
        record.StockCode = field;
        EXPECT_EQ(trackStockCode(decodeTrackOrderRecord(encodeTrackOrderRecord(record)).value()), code);
    }
}

TEST(TrackRoundTrip, ExpertListEntriesComeBack)
{
    // Server text and number are both kept: "0007" reads as 7 but keeps its zeros, and a text that
    // is no number, such as "x", goes with -1. A name may contain commas because it is the last
    // field.
    const std::vector<std::vector<TrackExpertEntry>> lists = {
        {},
        {{"1", 1, "1001X5678", toGbk(u"股神老王")}},
        {{"-3", -3, "a", ""}, {"x", -1, "b", "with, commas"}, {"0007", 7, "", "n"}},
    };
    for (const auto& entries : lists) {
        const Result<QByteArray> text = buildExpertListText(entries);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(parseExpertListText(*text), entries) << text->constData();
    }
}

// Every packet either end writes, read back through the stream decoder the other end runs.
TEST(TrackRoundTrip, EveryPacketThroughTheStreamDecoder)
{
    const std::vector<TrackExpertEntry> experts = {{"1", 1, "1001X5678", toGbk(u"老王")},
                                                   {"2", 2, "9X9", ""}};
    const std::vector<TrackOrderRecord> records = {sampleRecord("A1", 0), sampleRecord("A2", 1, "other", 7)};
    const std::optional<TrackRequestBody> request = TrackRequestBody{"1001X5678", 4};
    // Each row states what the stream decoder must deliver for a packet. A request has a body
    // value, an accepted login has experts, match data has records; the other packets leave these
    // empty.
    const struct
    {
        const char* name;
        QByteArray packet;
        quint8 type;
        std::optional<TrackRequestBody> body;
        std::vector<TrackExpertEntry> experts;
        std::vector<TrackOrderRecord> records;
    } cases[] = {
        {"greeting", buildTrackPacket(ptConnected), ptConnected, {}, {}, {}},
        {"login", BuildTrackLogin(BuildTrackHeader(0), "1001X5678", 4), ptLogin, request, {}, {}},
        {"heartbeat", BuildTrackRequest(ptHeartbeat, "1001X5678", 4), ptHeartbeat, request, {}, {}},
        {"order request",
         BuildTrackRequest(ptRequestOrders, "1001X5678", 4),
         ptRequestOrders,
         request,
         {},
         {}},
        {"login accepted",
         buildTrackPacket(ptLoginOk, buildExpertListText(experts).value()),
         ptLoginOk,
         {},
         experts,
         {}},
        {"blacklisted", buildTrackPacket(ptBlacklisted), ptBlacklisted, {}, {}, {}},
        {"not a subscriber", buildTrackPacket(ptNotSubscriber), ptNotSubscriber, {}, {}, {}},
        {"logged in elsewhere", buildTrackPacket(ptLoggedInElsewhere), ptLoggedInElsewhere, {}, {}, {}},
        {"heartbeat answer", buildTrackPacket(ptHeartbeat), ptHeartbeat, {}, {}, {}},
        {"match data", buildTrackMatchData(records), ptMatchData, {}, {}, records},
        {"empty match data", buildTrackMatchData({}), ptMatchData, {}, {}, {}},
    };
    for (const auto& c : cases) {
        // A new decoder for each packet keeps bytes left over from one case out of the next and
        // lets the count of dropped headers start at zero.
        TrackStreamDecoder decoder;
        const std::vector<TrackStreamItem> items = decoder.feed(c.packet);
        // One item for the packet itself, which comes first, and one for each order record.
        ASSERT_EQ(items.size(), 1 + c.records.size()) << c.name;
        const auto& packet = std::get<TrackPacket>(items.front());
        EXPECT_EQ(packet.header.Type, c.type) << c.name;
        EXPECT_EQ(packet.header.toBytes(), c.packet.first(TrackHeaderSize)) << c.name;
        if (c.body) {
            EXPECT_EQ(decodeTrackRequestBody(packet.body).value(), *c.body) << c.name;
        } else if (c.type == ptLoginOk) {
            EXPECT_EQ(parseExpertListText(packet.body), c.experts) << c.name;
        } else {
            // This holds for match data too: its body is delivered as separate record items, so
            // the packet item carries only the header.
            EXPECT_TRUE(packet.body.isEmpty()) << c.name;
        }
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(std::get<TrackOrderRecord>(items.at(i + 1)), c.records.at(i))
                << c.name << " record " << i;
        EXPECT_EQ(decoder.droppedHeaders(), 0) << c.name;
    }
}

TEST(OleDate, KnownValues)
{
    struct Case
    {
        double ole;
        QDateTime when;
    };
    // The whole part counts days from 30 December 1899 and the fraction is the time of day, so
    // 2.75 is 1 January 1900 at 18:00. The last value is about 9 microseconds short of midnight
    // and must round up into the next day, not stop at 23:59:59.
    const Case cases[] = {
        {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {2.75, QDateTime(QDate(1900, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
        {45658.0, QDateTime(QDate(2025, 1, 1), QTime(0, 0))},
        {46006.5, QDateTime(QDate(2025, 12, 15), QTime(12, 0))},
        {46006.0 + (9 * 3600 + 31 * 60 + 5) / 86400.0, QDateTime(QDate(2025, 12, 15), QTime(9, 31, 5))},
        {46006.9999999999, QDateTime(QDate(2025, 12, 16), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oleDateToDateTime(c.ole), c.when) << c.ole;
        EXPECT_EQ(oleDateToDateTime(dateTimeToOleDate(c.when)), c.when) << c.ole;
    }
    // Before day 0 the fraction still runs forward from midnight: day -1 at 06:00 is written
    // -1.25. Simply adding -1 and 0.25 would give -0.75, which reads as 18:00 on day 0.
    EXPECT_DOUBLE_EQ(dateTimeToOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

TEST(OleDate, OutOfRangeGivesNoTime)
{
    // The last two values are one day outside the range on either side. NaN, infinity and huge
    // values must be caught before conversion to an integer, which C++ leaves undefined for them.
    for (double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300, 2958466.0, -657435.0})
        EXPECT_FALSE(oleDateToDateTime(bad).isValid()) << bad;
    EXPECT_TRUE(oleDateToDateTime(2958465.5).isValid());
    // An invalid time becomes 0.0, which reads back as 30 December 1899, not as an invalid time,
    // so the two functions are no inverse here.
    EXPECT_EQ(dateTimeToOleDate(QDateTime()), 0.0);
}

TEST(TrackPrice, ThousandthsWithTwoDecimals)
{
    // Halves round away from zero: 12345 becomes 12.35 and -5 becomes -0.01. A value that rounds
    // to zero loses its minus sign, as -4 shows. The smallest 64-bit value has no positive
    // counterpart in its type, so dropping the sign by plain negation would overflow.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0.00"},          {12340, "12.34"},
        {12345, "12.35"},     {12344, "12.34"},
        {1680500, "1680.50"}, {-1500, "-1.50"},
        {-4, "0.00"},         {-5, "-0.01"},
        {999, "1.00"},        {std::numeric_limits<qint64>::min(), "-9223372036854775.81"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatTrackPrice(value), QString::fromLatin1(text)) << value;
}

TEST(ExpertListText, LinesAndFields)
{
    // Lines may end in CR LF, LF or CR alone, also mixed in one text. A line without a comma is
    // skipped, while "-4,," has its commas and is kept with an empty id and name.
    const QByteArray text = "1,abc,老王\r\n"
                            "2,def\n"
                            "x,ghi,N\r"
                            "no comma here\r\n"
                            "\r\n"
                            "3,jkl,name, with, commas\n"
                            "-4,,";
    // Only the first two commas separate fields, so the rest of the line is the name. The Chinese
    // name is passed through as bytes without any decoding.
    const std::vector<TrackExpertEntry> expected = {
        {"1", 1, "abc", "老王"}, {"2", 2, "def", ""},
        {"x", -1, "ghi", "N"},   {"3", 3, "jkl", "name, with, commas"},
        {"-4", -4, "", ""},
    };
    EXPECT_EQ(parseExpertListText(text), expected);
    EXPECT_TRUE(parseExpertListText("").empty());
    EXPECT_TRUE(parseExpertListText("\r\n\r\n").empty());
}

TEST(ExpertListText, BuildReadsBack)
{
    // An empty server text is filled from the number, so the first entry is written with 1 and
    // comes back with the text "1", not empty. An empty name also drops its comma, giving "7,def",
    // and no line break follows the last entry.
    const std::vector<TrackExpertEntry> entries = {
        {"", 1, "abc", toGbk(u"老王")},
        {"7", 7, "def", ""},
        {"", 3, "jkl", "a,b"},
    };
    const auto text = buildExpertListText(entries);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, toGbk(u"1,abc,老王\r\n7,def\r\n3,jkl,a,b"));
    const auto back = parseExpertListText(*text);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].ServerText, QByteArray("1"));
    EXPECT_EQ(back[2].ExpertName, QByteArray("a,b"));

    // A comma in the id or server text, or a line break in the name, would read back as other
    // fields or another line, so building fails instead of writing such text.
    EXPECT_FALSE(buildExpertListText({{"", 1, "a,b", ""}}).ok());
    EXPECT_FALSE(buildExpertListText({{"", 1, "ab", "x\ny"}}).ok());
    EXPECT_FALSE(buildExpertListText({{"1,2", 1, "ab", ""}}).ok());
}

} // namespace
} // namespace morlix::test
