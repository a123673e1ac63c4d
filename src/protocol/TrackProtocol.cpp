/*
 * Turns the tracking link's packets into bytes and back, and converts the dates, prices and expert
 * lists they carry. The build functions fill a TrackHeader, set Length to the size of the body and
 * put the encoded body behind it. The decode functions test the size once and then read at the
 * fixed offsets below, because the small read helpers leave the bounds to their callers. Apart
 * from one constant date nothing is shared, so the functions need no order of calls.
 */
#include "protocol/TrackProtocol.h"

#include "common/GbkCodec.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace morlix {

namespace {

constexpr char MagicText[] = "MORLIX";

// Offsets of the header.
constexpr int HeaderVersion = 6;
constexpr int HeaderType = 7;
constexpr int HeaderLength = 8;
constexpr int HeaderReserved = 12;

// Offsets of the request body.
constexpr int RequestUserId = 0;
constexpr int RequestServerId = 31;

// Offsets of an order record; the bytes at 13..15, 108..111 and 158 are gaps.
constexpr int RecOrderNo = 0;
constexpr int RecServerId = 16;
constexpr int RecAuxInt1 = 20;
// A counted string takes its width plus one length byte: 24 + 31 = 55 is where ExpertName starts,
// and 55 + 31 = 86 is where StockCode starts. Changing a width constant moves none of these
// offsets.
constexpr int RecExpertId = 24;
constexpr int RecExpertName = 55;
constexpr int RecStockCode = 86;
constexpr int RecStockName = 97;
constexpr int RecAuxByte1 = 106;
constexpr int RecOrderType = 107;
constexpr int RecOrderPrice = 112;
constexpr int RecOrderVolume = 120;
constexpr int RecOrderTime = 128;
constexpr int RecDealPrice = 136;
constexpr int RecDealTime = 144;
constexpr int RecAuxInt2 = 152;
constexpr int RecStatus = 156;
constexpr int RecAuxByte2 = 157;
constexpr int RecAuxByte3 = 159;

// The OLE dates that name the years 100 to 9999.
constexpr double FirstOleDay = -657434.0;
constexpr double LastOleDay = 2958466.0;
constexpr qint64 MsPerDay = 86400000;

const QDate& oleEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// The value needs no alignment, which the server id at offset 31 of the request depends on. The
// caller has checked that the whole value lies within bytes.
template <typename T> T readLe(QByteArrayView bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

template <typename T> void writeLe(QByteArray& out, qsizetype offset, T value)
{
    qToLittleEndian<T>(value, out.data() + offset);
}

double readDouble(QByteArrayView bytes, int offset)
{
    return std::bit_cast<double>(readLe<quint64>(bytes, offset));
}

void writeDouble(QByteArray& out, qsizetype offset, double value)
{
    writeLe<quint64>(out, offset, std::bit_cast<quint64>(value));
}

quint8 byteAt(QByteArrayView bytes, int offset)
{
    // char may be signed: without the cast a length byte of 200 would become -56 and pass under
    // the limit in countedStringAt.
    return static_cast<quint8>(bytes[offset]);
}

// The caller has made sure that bytes hold the whole field.
QByteArray countedStringAt(QByteArrayView bytes, int offset, int width)
{
    const int length = std::min<int>(byteAt(bytes, offset), width);
    return bytes.sliced(offset + 1, length).toByteArray();
}

bool holdsLineBreak(QByteArrayView text)
{
    return text.contains('\r') || text.contains('\n');
}

} // namespace

QByteArray TrackHeader::toBytes() const
{
    QByteArray out(TrackHeaderSize, '\0');
    std::memcpy(out.data(), Magic.data(), Magic.size());
    out[HeaderVersion] = static_cast<char>(Version);
    out[HeaderType] = static_cast<char>(Type);
    writeLe<qint32>(out, HeaderLength, Length);
    std::memcpy(out.data() + HeaderReserved, Reserved.data(), Reserved.size());
    return out;
}

Result<TrackHeader> TrackHeader::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() < TrackHeaderSize) {
        return Result<TrackHeader>::failure(
            QStringLiteral("tracking header of %1 bytes, 32 expected").arg(bytes.size()));
    }
    TrackHeader header;
    std::memcpy(header.Magic.data(), bytes.data(), header.Magic.size());
    header.Version = byteAt(bytes, HeaderVersion);
    header.Type = byteAt(bytes, HeaderType);
    header.Length = readLe<qint32>(bytes, HeaderLength);
    std::memcpy(header.Reserved.data(), bytes.data() + HeaderReserved, header.Reserved.size());
    return header;
}

TrackHeader BuildTrackHeader(quint8 version)
{
    TrackHeader header;
    std::memcpy(header.Magic.data(), MagicText, header.Magic.size());
    header.Version = version == 0 ? TrackVersion : version;
    return header;
}

bool IsValidTrackHeader(QByteArrayView bytes)
{
    if (bytes.size() < TrackHeaderSize) {
        return false;
    }
    // The view over MagicText ends before its terminating zero, so six bytes are compared with
    // six.
    if (bytes.first(6).compare(QByteArrayView(MagicText), Qt::CaseInsensitive) != 0) {
        return false;
    }
    // Length is read signed, so a field with its top bit set is negative and refused.
    // TrackStreamDecoder relies on this when it counts body bytes down from Length.
    return byteAt(bytes, HeaderType) <= MaxTrackPacketType && readLe<qint32>(bytes, HeaderLength) >= 0;
}

Result<QByteArray> readCountedString(QByteArrayView field, int width)
{
    if (field.size() <= width) {
        return Result<QByteArray>::failure(
            QStringLiteral("counted string of %1 bytes, %2 expected").arg(field.size()).arg(width + 1));
    }
    return countedStringAt(field, 0, width);
}

void writeCountedString(QByteArray& out, qsizetype offset, int width, QByteArrayView text)
{
    if (out.size() < offset + width + 1)
        out.resize(offset + width + 1, '\0');
    const qsizetype length = std::min<qsizetype>(text.size(), width);
    // The stored length is that of the cut text: 35 bytes at width 30 store 30. The cut counts
    // bytes, not characters.
    out[offset] = static_cast<char>(length);
    std::copy_n(text.data(), length, out.data() + offset + 1);
    std::fill_n(out.data() + offset + 1 + length, width - length, '\0');
}

QByteArray encodeTrackRequestBody(const TrackRequestBody& body)
{
    QByteArray out(TrackRequestBodySize, '\0');
    writeCountedString(out, RequestUserId, UserIdWidth, body.UserId);
    writeLe<qint32>(out, RequestServerId, body.ServerId);
    return out;
}

Result<TrackRequestBody> decodeTrackRequestBody(QByteArrayView bytes)
{
    if (bytes.size() < TrackRequestBodySize) {
        return Result<TrackRequestBody>::failure(
            QStringLiteral("tracking request body of %1 bytes, 160 expected").arg(bytes.size()));
    }
    TrackRequestBody body;
    body.UserId = countedStringAt(bytes, RequestUserId, UserIdWidth);
    body.ServerId = readLe<qint32>(bytes, RequestServerId);
    return body;
}

QByteArray BuildTrackRequest(quint8 type, QByteArrayView userId, qint32 serverId)
{
    TrackHeader header = BuildTrackHeader(TrackVersion);
    header.Type = type;
    header.Length = TrackRequestBodySize;
    return header.toBytes() + encodeTrackRequestBody({userId.toByteArray(), serverId});
}

QByteArray BuildTrackLogin(const TrackHeader& greeting, QByteArrayView userId, qint32 serverId)
{
    TrackHeader header = greeting;
    header.Type = ptLogin;
    header.Length = TrackRequestBodySize;
    return header.toBytes() + encodeTrackRequestBody({userId.toByteArray(), serverId});
}

QByteArray buildTrackPacket(quint8 type, QByteArrayView body)
{
    TrackHeader header = BuildTrackHeader(TrackVersion);
    header.Type = type;
    // Length is a qint32, so the body must stay below 2 GiB. TrackStreamDecoder keeps far less: it
    // drops a body above MaxBodySize unless the type is ptMatchData.
    header.Length = static_cast<qint32>(body.size());
    QByteArray out = header.toBytes();
    out.append(body);
    return out;
}

Result<TrackOrderRecord> decodeTrackOrderRecord(QByteArrayView bytes)
{
    if (bytes.size() < TrackOrderRecordSize) {
        return Result<TrackOrderRecord>::failure(
            QStringLiteral("tracking order record of %1 bytes, 160 expected").arg(bytes.size()));
    }
    TrackOrderRecord r;
    r.OrderNo = countedStringAt(bytes, RecOrderNo, OrderNoWidth);
    r.ServerId = readLe<qint32>(bytes, RecServerId);
    r.AuxInt1 = readLe<qint32>(bytes, RecAuxInt1);
    r.ExpertId = countedStringAt(bytes, RecExpertId, ExpertIdWidth);
    r.ExpertName = countedStringAt(bytes, RecExpertName, ExpertNameWidth);
    r.StockCode = countedStringAt(bytes, RecStockCode, StockCodeWidth);
    r.StockName = countedStringAt(bytes, RecStockName, StockNameWidth);
    r.AuxByte1 = byteAt(bytes, RecAuxByte1);
    r.OrderType = bytes[RecOrderType];
    r.OrderPrice = readLe<qint64>(bytes, RecOrderPrice);
    r.OrderVolume = readLe<qint64>(bytes, RecOrderVolume);
    r.OrderTime = readDouble(bytes, RecOrderTime);
    r.DealPrice = readLe<qint64>(bytes, RecDealPrice);
    r.DealTime = readDouble(bytes, RecDealTime);
    r.AuxInt2 = readLe<qint32>(bytes, RecAuxInt2);
    r.Status = byteAt(bytes, RecStatus);
    r.AuxByte2 = byteAt(bytes, RecAuxByte2);
    r.AuxByte3 = byteAt(bytes, RecAuxByte3);
    return r;
}

QByteArray encodeTrackOrderRecord(const TrackOrderRecord& r)
{
    // A change of layout has to be made here and in decodeTrackOrderRecord together. Texts within
    // their widths survive the way there and back; longer ones return cut.
    QByteArray out(TrackOrderRecordSize, '\0');
    writeCountedString(out, RecOrderNo, OrderNoWidth, r.OrderNo);
    writeLe<qint32>(out, RecServerId, r.ServerId);
    writeLe<qint32>(out, RecAuxInt1, r.AuxInt1);
    writeCountedString(out, RecExpertId, ExpertIdWidth, r.ExpertId);
    writeCountedString(out, RecExpertName, ExpertNameWidth, r.ExpertName);
    writeCountedString(out, RecStockCode, StockCodeWidth, r.StockCode);
    writeCountedString(out, RecStockName, StockNameWidth, r.StockName);
    out[RecAuxByte1] = static_cast<char>(r.AuxByte1);
    out[RecOrderType] = r.OrderType;
    writeLe<qint64>(out, RecOrderPrice, r.OrderPrice);
    writeLe<qint64>(out, RecOrderVolume, r.OrderVolume);
    writeDouble(out, RecOrderTime, r.OrderTime);
    writeLe<qint64>(out, RecDealPrice, r.DealPrice);
    writeDouble(out, RecDealTime, r.DealTime);
    writeLe<qint32>(out, RecAuxInt2, r.AuxInt2);
    out[RecStatus] = static_cast<char>(r.Status);
    out[RecAuxByte2] = static_cast<char>(r.AuxByte2);
    out[RecAuxByte3] = static_cast<char>(r.AuxByte3);
    return out;
}

QByteArray trackStockCodeField(QByteArrayView code)
{
    // An empty code counts as '0' and gets the "SZ  " prefix, which also keeps front() off an
    // empty view.
    const char first = code.isEmpty() ? '0' : code.front();
    QByteArray field =
        first == '5' || first == '6' || first == '9' ? QByteArrayLiteral("SH  ") : QByteArrayLiteral("SZ  ");
    // Four prefix bytes and six digits fill StockCodeWidth exactly: "600001" becomes "SH  600001".
    // A longer code is cut when the record is encoded.
    field.append(code);
    return field;
}

QByteArray trackStockCode(const TrackOrderRecord& record)
{
    // "SH  600001" gives "600001"; a field of four bytes or fewer gives an empty code.
    return record.StockCode.mid(4, 6);
}

QByteArray buildTrackMatchData(std::span<const TrackOrderRecord> records)
{
    QByteArray body;
    body.reserve(static_cast<qsizetype>(records.size()) * TrackOrderRecordSize);
    for (const TrackOrderRecord& record : records)
        body += encodeTrackOrderRecord(record);
    return buildTrackPacket(ptMatchData, body);
}

QDateTime oleDateToDateTime(double oleDate, Qt::TimeSpec spec)
{
    // NaN compares false with both bounds, so finiteness needs its own test; casting such a value
    // to an integer below would be undefined.
    if (!std::isfinite(oleDate) || oleDate < FirstOleDay || oleDate >= LastOleDay) {
        return {};
    }
    // Truncation goes toward zero, so the whole part is the day on both sides of the epoch and the
    // rest, its sign dropped, is the time of day. 2.5 gives day 2 and 43200000 ms, 1900-01-01
    // 12:00; -2.75 gives day -2 and 64800000 ms, 1899-12-28 18:00.
    qint64 days = static_cast<qint64>(std::trunc(oleDate));
    qint64 ms = std::llround(std::fabs(oleDate - static_cast<double>(days)) * MsPerDay);
    if (ms >= MsPerDay) {
        // A fraction that rounds up to a whole day is midnight of the next day.
        days += oleDate < 0 ? -1 : 1;
        ms = 0;
    }
    return QDateTime(oleEpoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), spec);
}

double dateTimeToOleDate(const QDateTime& when)
{
    if (!when.isValid()) {
        // Midnight of 1899-12-30 gives 0 as well, so the result does not tell that moment from an
        // invalid one. The record's time fields use 0 for none.
        return 0;
    }
    const auto days = static_cast<double>(oleEpoch().daysTo(when.date()));
    const double fraction = static_cast<double>(when.time().msecsSinceStartOfDay()) / MsPerDay;
    // Before the epoch the fraction moves away from zero, as oleDateToDateTime expects: 1899-12-28
    // 18:00 is -2 - 0.75 = -2.75. Date and time are taken as the value shows them, without a
    // change of time zone.
    return days >= 0 ? days + fraction : days - fraction;
}

QString formatTrackPrice(qint64 thousandths)
{
    // Rounded half away from zero in whole numbers, so 12.345 shows as 12.35 and not as the binary
    // double's 12.34.
    const bool negative = thousandths < 0;
    // Negating after the cast to unsigned also works for the smallest qint64, whose positive
    // counterpart does not fit in a qint64.
    const quint64 magnitude =
        negative ? 0 - static_cast<quint64>(thousandths) : static_cast<quint64>(thousandths);
    const quint64 cents = magnitude / 10 + (magnitude % 10 >= 5 ? 1 : 0);
    // The sign depends on the rounded amount: -4 rounds to 0 cents and shows "0.00", -5 rounds to
    // 1 cent and shows "-0.01".
    return QString::asprintf("%s%llu.%02llu", negative && cents > 0 ? "-" : "", cents / 100, cents % 100);
}

std::vector<TrackExpertEntry> parseExpertListText(QByteArrayView text)
{
    std::vector<TrackExpertEntry> entries;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // Searching single bytes is enough for GBK text: the second byte of a character is 0x40 or
        // higher, so a comma, CR or LF is never half of one.
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        const QByteArrayView line = text.sliced(start, end - start);
        // A last line without a break puts start one past the end, which ends the loop.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);

        const qsizetype comma = line.indexOf(',');
        if (comma < 0) {
            continue;
        }
        TrackExpertEntry entry;
        entry.ServerText = line.first(comma).toByteArray();
        bool isNumber = false;
        const int id = entry.ServerText.toInt(&isNumber, 10);
        // Text that is no number stays in ServerText, so buildExpertListText can write it back as
        // it came.
        entry.ServerId = isNumber ? id : -1;
        const QByteArrayView rest = line.sliced(comma + 1);
        // Only the first two commas split a line: "7,ab,x,y" gives server 7, expert "ab" and name
        // "x,y".
        const qsizetype second = rest.indexOf(',');
        if (second < 0) {
            entry.ExpertId = rest.toByteArray();
        } else {
            entry.ExpertId = rest.first(second).toByteArray();
            entry.ExpertName = rest.sliced(second + 1).toByteArray();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

Result<QByteArray> buildExpertListText(const std::vector<TrackExpertEntry>& entries)
{
    QByteArray text;
    for (const TrackExpertEntry& entry : entries) {
        const QByteArray server =
            entry.ServerText.isEmpty() ? QByteArray::number(entry.ServerId) : entry.ServerText;
        // A comma in the name passes, because parseExpertListText does not split behind the second
        // comma. One refused entry fails the whole list, and no partial text is returned.
        if (server.contains(',') || holdsLineBreak(server) || entry.ExpertId.contains(',') ||
            holdsLineBreak(entry.ExpertId) || holdsLineBreak(entry.ExpertName)) {
            return Result<QByteArray>::failure(
                QStringLiteral("expert list entry %1 holds a separator").arg(fromGbk(entry.ExpertId)));
        }
        // Breaks stand between lines, with none after the last. The text is no longer empty after
        // the first entry, since each adds at least its comma.
        if (!text.isEmpty()) {
            text.append("\r\n");
        }
        text.append(server).append(',').append(entry.ExpertId);
        if (!entry.ExpertName.isEmpty()) {
            text.append(',').append(entry.ExpertName);
        }
    }
    return text;
}

} // namespace morlix
