#include "ServerFixture.h"
#include "TrackClient.h"

#include "common/GbkCodec.h"
#include "protocol/TrackProtocol.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <cmath>

namespace morlix::test {
namespace {

class TrackingServerTest : public SharedServerTest
{
protected:
    static void SetUpTestSuite()
    {
        SharedServerTest::SetUpTestSuite();
        for (const char* name : {"tsub1", "tsub2", "tsub3", "tblack", "tplain"})
            server().admin(
                {QStringLiteral("add-account"), QString::fromLatin1(name), QStringLiteral("demo123")});
        for (const char* name : {"tsub1", "tsub2", "tsub3", "tblack"}) {
            server().admin({QStringLiteral("grant-tracking"), QString::fromLatin1(name)});
            server().admin({QStringLiteral("follow"), QString::fromLatin1(name), QStringLiteral("expert")});
        }
        server().admin({QStringLiteral("blacklist"), QStringLiteral("tblack")});
    }

    QByteArray keyOf(const char* name) { return signIn(QStringLiteral("site1"), name, 1); }

    // Places an order for the demo expert through wt.dll and returns its contract number.
    qint64 expertOrder(const QByteArray& message)
    {
        const HttpReply reply = client().request(QStringLiteral("site1"), "wt.dll", m_expertKey,
                                                 "userid=" + m_expertKey + "&msg=" + message);
        const QRegularExpressionMatch contract =
            QRegularExpression(QStringLiteral("(\\d+)$")).match(fromGbk(reply.body));
        EXPECT_TRUE(reply.body.startsWith("0:") && contract.hasMatch()) << fromGbk(reply.body).toStdString();
        return contract.captured(1).toLongLong();
    }

    // A buy of 100 shares of 600000 that rests: priced well under the last price.
    QByteArray restingBuy()
    {
        const double reference = client().referencePrice("1600000").toDouble();
        const QByteArray price = QByteArray::number(std::round(reference * 95.0) / 100.0, 'f', 2);
        return "r,600000," + toGbk(u"浦发银行") + ",SH,A," + price + ",100";
    }

    void SetUp() override
    {
        SharedServerTest::SetUp();
        m_expertKey = keyOf("expert");
    }

    QByteArray m_expertKey;
};

TEST_F(TrackingServerTest, GreetsAndAnswersLoginsAndHeartbeats)
{
    TrackClient link(server().trackPort());
    const QByteArray greeting = link.read(TrackHeaderSize);
    EXPECT_EQ(greeting, buildTrackPacket(ptConnected));
    const QByteArray key = keyOf("tsub1");
    link.send(BuildTrackLogin(TrackHeader::fromBytes(greeting).value(), key, 1));
    const QByteArray expected = "1," + m_expertKey + "," + toGbk(u"股市高手");
    EXPECT_EQ(link.packet(), buildTrackPacket(ptLoginOk, expected));

    link.send(BuildTrackRequest(ptHeartbeat, key, 1));
    EXPECT_EQ(link.packet(), buildTrackPacket(ptHeartbeat));
}

TEST_F(TrackingServerTest, RefusesBlacklistedAndUnsubscribedAccountsAndClosesTheLink)
{
    const struct
    {
        const char* name;
        quint8 answer;
    } cases[] = {{"tblack", ptBlacklisted}, {"tplain", ptNotSubscriber}};
    for (const auto& c : cases) {
        TrackClient link(server().trackPort());
        EXPECT_EQ(link.login(keyOf(c.name), 1), buildTrackPacket(c.answer)) << c.name;
        EXPECT_TRUE(link.closedByServer()) << c.name;
    }
    TrackClient unknown(server().trackPort());
    EXPECT_EQ(unknown.login("101X999999", 1), buildTrackPacket(ptNotSubscriber));
}

TEST_F(TrackingServerTest, ASecondLoginPushesTheFirstLinkOut)
{
    const QByteArray key = keyOf("tsub2");
    TrackClient first(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(first.login(key, 1))->Type, ptLoginOk);
    TrackClient second(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(second.login(key, 1))->Type, ptLoginOk);
    EXPECT_EQ(first.packet(), buildTrackPacket(ptLoggedInElsewhere));
    EXPECT_TRUE(first.closedByServer());
    second.send(BuildTrackRequest(ptHeartbeat, key, 1));
    EXPECT_EQ(second.packet(), buildTrackPacket(ptHeartbeat));
}

TEST_F(TrackingServerTest, ALoginFromAnotherAddressThanTheSignInIsClosedAndPushesNobodyOut)
{
    const QByteArray key = keyOf("tsub2");
    TrackClient signedIn(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(signedIn.login(key, 1))->Type, ptLoginOk);
    TrackClient elsewhere(server().trackPort(), QHostAddress(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(elsewhere.login(key, 1).isEmpty());
    EXPECT_TRUE(elsewhere.closedByServer());
    signedIn.send(BuildTrackRequest(ptHeartbeat, key, 1));
    EXPECT_EQ(signedIn.packet(), buildTrackPacket(ptHeartbeat));
}

TEST_F(TrackingServerTest, PushesPlacedAndCancelledOrdersAndResendsTheDay)
{
    const QByteArray key = keyOf("tsub3");
    TrackClient link(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(link.login(key, 1))->Type, ptLoginOk);

    const QByteArray buy = restingBuy();
    const qint64 contract = expertOrder(buy);
    const QByteArray placed = link.packet();
    ASSERT_EQ(placed.size(), TrackHeaderSize + TrackOrderRecordSize);
    EXPECT_EQ(placed.left(TrackHeaderSize),
              buildTrackPacket(ptMatchData, QByteArray(160, 0)).left(TrackHeaderSize));
    const TrackOrderRecord record = recordOf(placed);
    EXPECT_EQ(record.OrderNo, QByteArray::number(contract));
    EXPECT_EQ(record.ServerId, 1);
    EXPECT_EQ(record.ExpertId, m_expertKey);
    EXPECT_EQ(record.ExpertName, toGbk(u"股市高手"));
    EXPECT_EQ(record.StockCode, "SH  600000");
    EXPECT_EQ(record.StockName, toGbk(u"浦发银行"));
    EXPECT_EQ(record.OrderType, 'r');
    EXPECT_EQ(record.OrderPrice, qRound64(buy.split(',')[5].toDouble() * 1000));
    EXPECT_EQ(record.OrderVolume, 100);
    EXPECT_EQ(record.Status, 0);
    EXPECT_EQ(record.DealPrice, 0);
    EXPECT_NEAR(oleDateToDateTime(record.OrderTime).secsTo(QDateTime::currentDateTime()), 0, 60);
    // Every byte, gaps included, is what the layout says.
    EXPECT_EQ(placed.mid(TrackHeaderSize), encodeTrackOrderRecord(record));

    expertOrder("d,600000,,,,1.00,100," + QByteArray::number(contract));
    const TrackOrderRecord cancelled = recordOf(link.packet());
    EXPECT_EQ(cancelled.OrderNo, QByteArray::number(contract));
    EXPECT_EQ(cancelled.Status, 2);

    link.send(BuildTrackRequest(ptRequestOrders, key, 1));
    const QByteArray resent = link.packet();
    const qint32 length = TrackHeader::fromBytes(resent)->Length;
    ASSERT_EQ(TrackHeader::fromBytes(resent)->Type, ptMatchData);
    ASSERT_GT(length, 0);
    ASSERT_EQ(length % TrackOrderRecordSize, 0);
    bool found = false;
    for (qint32 at = TrackHeaderSize; at < resent.size(); at += TrackOrderRecordSize) {
        const Result<TrackOrderRecord> r = decodeTrackOrderRecord(QByteArrayView(resent).sliced(at));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r->ExpertId, m_expertKey);
        if (r->OrderNo == QByteArray::number(contract)) {
            found = true;
            EXPECT_EQ(r->Status, 2);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TrackingServerTest, ALinkSignedInAgainUnderAnotherAccountGetsEachPushOnce)
{
    const QByteArray second = keyOf("tsub3");
    TrackClient link(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(link.login(keyOf("tsub1"), 1))->Type, ptLoginOk);
    link.send(BuildTrackRequest(ptLogin, second, 1));
    ASSERT_EQ(TrackHeader::fromBytes(link.packet())->Type, ptLoginOk);

    const qint64 contract = expertOrder(restingBuy());
    EXPECT_EQ(recordOf(link.packet()).OrderNo, QByteArray::number(contract));
    link.send(BuildTrackRequest(ptHeartbeat, second, 1));
    EXPECT_EQ(link.packet(), buildTrackPacket(ptHeartbeat));
    expertOrder("d,600000,,,,1.00,100," + QByteArray::number(contract));
    EXPECT_EQ(recordOf(link.packet()).Status, 2);
}

TEST_F(TrackingServerTest, GarbageAndSingleBytesDoNotDisturbTheLink)
{
    const QByteArray key = keyOf("tsub1");
    TrackClient link(server().trackPort());
    const QByteArray greeting = link.read(TrackHeaderSize);
    // Three headers' worth of garbage is read past, 32 bytes at a time.
    link.send(QByteArray(TrackHeaderSize * 3, '\xA5'));
    link.sendBytewise(BuildTrackLogin(TrackHeader::fromBytes(greeting).value(), key, 1));
    EXPECT_EQ(TrackHeader::fromBytes(link.packet())->Type, ptLoginOk);
    link.sendBytewise(BuildTrackRequest(ptHeartbeat, key, 1));
    EXPECT_EQ(link.packet(), buildTrackPacket(ptHeartbeat));
}

TEST_F(TrackingServerTest, ALinkIsDroppedAtOnceForAPacketNoClientSendsOrAfter64KiBOfGarbage)
{
    const auto header = [](quint8 type, qint32 length) {
        TrackHeader h = BuildTrackHeader(3);
        h.Type = type;
        h.Length = length;
        return h.toBytes();
    };
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"login announcing 2^31-1 bytes", header(ptLogin, 0x7fffffff)},
        {"heartbeat announcing 1 MiB", header(ptHeartbeat, 1 << 20)},
        {"heartbeat without a body", header(ptHeartbeat, 0)},
        {"request of 161 bytes", header(ptRequestOrders, 161)},
        {"order data, which only the server sends", header(ptMatchData, 160) + QByteArray(160, '\0')},
        {"a login answer", header(ptLoginOk, 0)},
        {"a type without use", header(3, 160) + QByteArray(160, '\0')},
        {"garbage without end", QByteArray(80 * 1024, '\xA5')},
    };
    for (const auto& c : cases) {
        TrackClient link(server().trackPort());
        link.read(TrackHeaderSize);
        link.send(c.bytes);
        EXPECT_TRUE(link.closedByServer()) << c.name;
    }
}

TEST_F(TrackingServerTest, AClientThatNeverReadsDoesNotHoldUpTheOthers)
{
    TrackClient stalled(server().trackPort());
    stalled.socket().setReadBufferSize(1);
    stalled.send(BuildTrackLogin(BuildTrackHeader(3), keyOf("tsub2"), 1));

    const QByteArray key = keyOf("tsub3");
    TrackClient reader(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(reader.login(key, 1))->Type, ptLoginOk);
    const QByteArray buy = restingBuy();
    for (int i = 0; i < 20; ++i) {
        const qint64 contract = expertOrder(buy);
        EXPECT_EQ(recordOf(reader.packet()).OrderNo, QByteArray::number(contract));
        expertOrder("d,600000,,,,1.00,100," + QByteArray::number(contract));
        EXPECT_EQ(recordOf(reader.packet()).Status, 2);
    }
}

} // namespace
} // namespace morlix::test
