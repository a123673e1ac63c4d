#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <span>
#include <vector>

namespace morlix {

// The binary format of the expert-tracking link: every packet is a 32-byte TrackHeader followed by
// exactly Length bytes of body. Integers are little-endian, texts are GBK bytes, prices are
// thousandths, times are OLE Automation dates. Everything here is a pure function of bytes, shared
// by both ends of the link:
//
// - the client (TrackConnection) feeds what its socket reads into a TrackStreamDecoder, answers the
//   greeting with BuildTrackLogin and sends BuildTrackRequest packets (heartbeat, order request);
// - the tracking server feeds what it reads from a client into its own TrackStreamDecoder (client
//   packets arrive as TrackPacket with their 160-byte body, read back by decodeTrackRequestBody), and
//   sends buildTrackPacket(ptConnected), buildTrackPacket(ptLoginOk, buildExpertListText(...)), the
//   rejections and heartbeat answers with an empty body, and buildTrackMatchData over the pushed
//   orders.

inline constexpr int TrackHeaderSize = 32;
inline constexpr int TrackRequestBodySize = 160;
inline constexpr int TrackRequestSize = TrackHeaderSize + TrackRequestBodySize;
inline constexpr int TrackOrderRecordSize = 160;
inline constexpr quint8 TrackVersion = 3;
// Types up to this one pass header validation; only the named ones below are used.
inline constexpr quint8 MaxTrackPacketType = 19;

// Packet types.
inline constexpr quint8 ptConnected = 8;          // server: greeting once the connection stands
inline constexpr quint8 ptLogin = 9;              // client: identifies the account
inline constexpr quint8 ptLoginOk = 10;           // server: body is an ExpertListText
inline constexpr quint8 ptBlacklisted = 12;       // server: account refused for good
inline constexpr quint8 ptNotSubscriber = 13;     // server: account refused for good
inline constexpr quint8 ptLoggedInElsewhere = 14; // server: account refused for good
inline constexpr quint8 ptHeartbeat = 15;         // both: client request with body, server answer without
inline constexpr quint8 ptMatchData = 16;         // server: body is a run of TrackOrderRecord
inline constexpr quint8 ptRequestOrders = 17;     // client: asks for the order data again

// Widths of the counted strings: N text bytes behind one length byte.
inline constexpr int UserIdWidth = 30;
inline constexpr int OrderNoWidth = 12;
inline constexpr int ExpertIdWidth = 30;
inline constexpr int ExpertNameWidth = 30;
inline constexpr int StockCodeWidth = 10;
inline constexpr int StockNameWidth = 8;

struct TrackHeader
{
    std::array<char, 6> Magic{};
    quint8 Version = 0;
    quint8 Type = 0;
    qint32 Length = 0;
    std::array<char, 20> Reserved{};

    // The 32 bytes as they go on the wire.
    QByteArray toBytes() const;
    // The fields of the first 32 bytes as they stand, valid or not; fails on fewer than 32 bytes.
    static Result<TrackHeader> fromBytes(QByteArrayView bytes);
    bool operator==(const TrackHeader&) const = default;
};

// A fresh header: Magic "MORLIX", the given version (3 for 0), Type and Length 0, Reserved zero.
TrackHeader BuildTrackHeader(quint8 version);
// True when bytes hold at least 32 bytes whose first six are "MORLIX" letter case aside, whose type
// is at most 19 and whose length is not negative. Version and Reserved are not looked at.
bool IsValidTrackHeader(QByteArrayView bytes);

// The body of the three client packets.
struct TrackRequestBody
{
    QByteArray UserId; // GBK, at most 30 bytes
    qint32 ServerId = 0;
    bool operator==(const TrackRequestBody&) const = default;
};

// The 160 body bytes: the user id cut to its first 30 bytes, the server id, zeros after.
QByteArray encodeTrackRequestBody(const TrackRequestBody& body);
// Fails on fewer than 160 bytes; a length byte above 30 reads 30 bytes.
Result<TrackRequestBody> decodeTrackRequestBody(QByteArrayView bytes);

// A client packet of 192 bytes sent in one piece: a version 3 header of the given type with Length
// 160, then the request body.
QByteArray BuildTrackRequest(quint8 type, QByteArrayView userId, qint32 serverId);
// The answer to the server's greeting: the greeting header as it came (Magic, Version and Reserved
// go back unchanged) with Type ptLogin and Length 160, then the request body.
QByteArray BuildTrackLogin(const TrackHeader& greeting, QByteArrayView userId, qint32 serverId);
// A server packet: a version 3 header of the given type with Length = the body's size, then the body.
QByteArray buildTrackPacket(quint8 type, QByteArrayView body = {});

// Counted strings: one length byte, then `width` bytes of room for the text. Reading takes at most
// `width` bytes whatever the length byte says, so a damaged length never reads past its field; it
// fails when `field` holds fewer than width + 1 bytes.
Result<QByteArray> readCountedString(QByteArrayView field, int width);
// Writes the text cut to its first `width` bytes, and zeros behind it, at `offset` of `out`; `out`
// grows with zeros to hold the field when it is shorter.
void writeCountedString(QByteArray& out, qsizetype offset, int width, QByteArrayView text);

// One pushed order. Texts are GBK bytes as received (at most their field's width). The Aux fields
// are carried through unchanged and never shown.
struct TrackOrderRecord
{
    QByteArray OrderNo;
    qint32 ServerId = 0;
    qint32 AuxInt1 = 0;
    QByteArray ExpertId;
    QByteArray ExpertName;
    QByteArray StockCode; // four characters of market, then the six-digit code shown
    QByteArray StockName;
    quint8 AuxByte1 = 0;
    char OrderType = 0;
    qint64 OrderPrice = 0; // thousandths
    qint64 OrderVolume = 0;
    double OrderTime = 0; // OLE date, 0 for none
    qint64 DealPrice = 0; // thousandths, 0 when there is no deal
    double DealTime = 0;  // OLE date, 0 when there is no deal
    qint32 AuxInt2 = 0;
    quint8 Status = 0;
    quint8 AuxByte2 = 0;
    quint8 AuxByte3 = 0;

    bool operator==(const TrackOrderRecord&) const = default;
};

// Reads the first 160 bytes; fails on fewer. The gaps of the layout are not read.
Result<TrackOrderRecord> decodeTrackOrderRecord(QByteArrayView bytes);
// The 160 bytes of a record: texts cut to their widths, gaps and the room behind texts zero.
QByteArray encodeTrackOrderRecord(const TrackOrderRecord& record);
// The StockCode field of a record: the market in four characters ("SH  " for codes that begin with 5, 6
// or 9, "SZ  " for the others), then the code.
QByteArray trackStockCodeField(QByteArrayView code);
// The six-digit code: characters 5 to 10 of the stock code field.
QByteArray trackStockCode(const TrackOrderRecord& record);
// A ptMatchData packet: the records encoded one behind the other.
QByteArray buildTrackMatchData(std::span<const TrackOrderRecord> records);

// OLE Automation dates: days since 1899-12-30 with the time of day as the fraction (for days before
// that, the fraction still counts forward from midnight: -1.25 is 1899-12-29 06:00). Converted on
// the local clock to the millisecond. A value that is not finite or lies outside the years 100 to
// 9999 gives an invalid QDateTime; an invalid QDateTime gives 0. Text that only shows the date and
// time may ask for Qt::UTC, which names the same fields without looking up the local time zone.
QDateTime oleDateToDateTime(double oleDate, Qt::TimeSpec spec = Qt::LocalTime);
double dateTimeToOleDate(const QDateTime& when);

// A price in thousandths as shown: divided by 1000, two decimals, half a cent rounded away from zero
// (12345 shows "12.35").
QString formatTrackPrice(qint64 thousandths);

// One line of an ExpertListText: "serverid,expertid" or "serverid,expertid,name". The name runs to
// the end of the line and may hold commas.
struct TrackExpertEntry
{
    QByteArray ServerText; // as received
    int ServerId = -1;     // ServerText as a decimal number, -1 when it is not one
    QByteArray ExpertId;
    QByteArray ExpertName; // empty when the line has no second comma
    bool operator==(const TrackExpertEntry&) const = default;
};

// Splits at CR, LF or CR LF; lines without a comma carry nothing and are skipped.
std::vector<TrackExpertEntry> parseExpertListText(QByteArrayView text);
// Lines joined by CR LF: ServerText, or ServerId in decimal when ServerText is empty, then the expert
// id, then the name behind a second comma unless it is empty. Fails when a
// server text or expert id holds a comma or a line break, or a name holds a line break, since the
// text would read back differently.
Result<QByteArray> buildExpertListText(const std::vector<TrackExpertEntry>& entries);

} // namespace morlix
