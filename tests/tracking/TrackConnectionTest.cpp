#include "TrackTestData.h"

#include "common/GbkCodec.h"
#include "support/FakeClock.h"
#include "support/FakeMessageBoxes.h"
#include "support/WaitUntil.h"
#include "tracking/TrackConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace morlix::test {
namespace {

// Lets pending socket events run, for checks that something did NOT happen.
void settle()
{
    // Something that must not happen gives no condition to wait for, so this spends 100 ms of real
    // time, in which a wrong packet or connection would show up.
    const QDeadlineTimer deadline(100);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The tracking server's side of the link, on 127.0.0.1.
class TrackServerPeer
{
public:
    TrackServerPeer()
    {
        // Port 0 lets the system pick a free port, which the tests then read from port().
        listen(0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The newest connection takes over: its bytes start from an empty buffer, while
                // the count goes on, so a test can wait for the second or third connection of the
                // same peer.
                m_client = socket;
                m_received.clear();
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { m_received += socket->readAll(); });
            }
        });
    }

    bool listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }
    // Closing a QTcpServer ends the listening but leaves accepted sockets open, so a test that
    // takes the whole server down calls closeClient as well. While closed, port() gives 0.
    void stopListening() { m_server.close(); }
    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    bool clientConnected() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }

    bool waitForConnections(int n)
    {
        return waitUntil([&] { return m_connections >= n; });
    }
    void send(const QByteArray& bytes)
    {
        // There must be a client by now, so tests send after waitForConnections or logIn.
        m_client->write(bytes);
        m_client->flush();
    }
    void closeClient() { m_client->disconnectFromHost(); }
    // The next `size` bytes the client sent, waiting for them.
    QByteArray take(qsizetype size)
    {
        // On a timeout the result is empty, so the caller's comparison of size or content fails.
        // Bytes beyond the wanted size stay for the next call, which lets tests read packet after
        // packet.
        if (!waitUntil([&] { return m_received.size() >= size; })) {
            return {};
        }
        const QByteArray bytes = m_received.first(size);
        m_received.remove(0, size);
        return bytes;
    }
    qsizetype pending() const { return m_received.size(); }

private:
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QByteArray m_received;
    int m_connections = 0;
};

QByteArray greeting(QByteArrayView magic = "MORLIX", quint8 version = 3)
{
    QByteArray header = buildTrackPacket(ptConnected);
    // Exactly six bytes are copied, so a magic given by a test must be at least that long. The
    // version goes into the byte right behind it, and the type stays ptConnected.
    std::memcpy(header.data(), magic.data(), 6);
    header[6] = static_cast<char>(version);
    return header;
}

// The type byte of a packet, -1 when none arrived.
int packetType(const QByteArray& packet)
{
    return packet.size() > 7 ? packet[7] : -1;
}

// Holds the peer, the fake clock and the fake boxes around one connection. A test may build
// several connections in turn; the peer and the recorded lists carry over between them unless the
// test clears them.
class TrackConnectionTest : public ::testing::Test
{
protected:
    // Builds the connection without starting it, so a test can attach its own slots first. An
    // empty port means the one the peer listens on now; a test whose server is down has to pass
    // the port itself.
    void make(int heartbeatMs = 60000, int timeoutMs = 180000, QString port = {})
    {
        TrackConnection::Settings settings;
        settings.server = {QStringLiteral("127.0.0.1"),
                           port.isEmpty() ? QString::number(m_peer.port()) : port};
        settings.userId = "1001X56789";
        settings.serverId = 12;
        settings.userName = QStringLiteral("张三");
        settings.heartbeatIntervalMs = heartbeatMs;
        settings.noHeartbeatTimeoutMs = timeoutMs;
        m_connection = std::make_unique<TrackConnection>(settings, m_clock, m_boxes);
        // The slots are attached before Start, so the first log line and state change are caught
        // too. With the connection as their context they go away together with it.
        QObject::connect(m_connection.get(), &TrackConnection::trackLog, m_connection.get(),
                         [this](const QString& line) { m_log.append(line); });
        QObject::connect(m_connection.get(), &TrackConnection::trackStateChanged, m_connection.get(),
                         [this](bool connected) { m_states.push_back(connected); });
        QObject::connect(m_connection.get(), &TrackConnection::expertListReceived, m_connection.get(),
                         [this](const QByteArray& text) { m_lists.push_back(text); });
        QObject::connect(m_connection.get(), &TrackConnection::orderRecordReceived, m_connection.get(),
                         [this](const TrackOrderRecord& record) { m_records.push_back(record); });
    }

    // Connects, greets and checks that the login came back; the next packet the peer reads follows it.
    void logIn(int connectionNumber = 1)
    {
        // The number counts the connections the peer has had since it was made, so a test passes 2
        // after its first reconnect. Taking the whole login leaves the buffer empty for the next
        // packet.
        ASSERT_TRUE(m_peer.waitForConnections(connectionNumber));
        m_peer.send(greeting());
        ASSERT_EQ(m_peer.take(TrackRequestSize).size(), TrackRequestSize);
    }

    // The connection goes while the lists its slots write to still exist; they are declared after
    // it and would otherwise be destroyed first.
    void TearDown() override { m_connection.reset(); }

    // Compares a whole line, time included, and so fits tests that leave the clock at its start.
    // loggedEnding ignores the time and also works after the clock has been moved.
    bool logged(const QString& text) const { return m_log.contains(QStringLiteral("10:00:00->") + text); }
    bool loggedEnding(const QString& text) const
    {
        return std::any_of(m_log.begin(), m_log.end(),
                           [&](const QString& line) { return line.endsWith(text); });
    }
    bool connectionClosed() const { return m_connection->socketState() == QAbstractSocket::UnconnectedState; }
    bool waitClosed()
    {
        return waitUntil([&] { return connectionClosed(); });
    }

    TrackServerPeer m_peer;
    FakeClock m_clock;
    FakeMessageBoxes m_boxes;
    std::unique_ptr<TrackConnection> m_connection;
    QStringList m_log;
    std::vector<bool> m_states;
    std::vector<QByteArray> m_lists;
    std::vector<TrackOrderRecord> m_records;
};

TEST_F(TrackConnectionTest, GreetingIsAnsweredByTheLoginFieldByField)
{
    make();
    m_connection->Start();
    ASSERT_TRUE(m_peer.waitForConnections(1));
    ASSERT_TRUE(waitUntil([&] { return !m_states.empty(); }));
    EXPECT_EQ(m_states, std::vector<bool>{true});
    EXPECT_FALSE(m_connection->heartbeatTimerEnabled()) << "the timer waits for the greeting";

    // Letter case, version and reserved bytes all differ from what greeting() gives by default, so
    // their return in the login shows that they were copied from this very packet.
    QByteArray hello = greeting("morLIX", 7);
    // Bytes 12 to 31 become 0xEC to 0xFF, twenty different values, so a shifted or shortened copy
    // would be noticed too.
    for (int i = 12; i < 32; ++i)
        hello[i] = static_cast<char>(0xE0 + i);
    m_peer.send(hello);
    const QByteArray login = m_peer.take(TrackRequestSize);
    // The packet is a header of 32 bytes and a body of 160, and the length field at offset 8
    // counts the body alone.
    ASSERT_EQ(login.size(), 192);
    EXPECT_EQ(login.first(6), QByteArray("morLIX"));
    EXPECT_EQ(login[6], 7) << "version echoed";
    EXPECT_EQ(login[7], ptLogin);
    EXPECT_EQ(qFromLittleEndian<qint32>(login.constData() + 8), 160);
    EXPECT_EQ(login.sliced(12, 20), hello.sliced(12, 20)) << "reserved bytes echoed";
    // The user id is a length byte followed by a field of 30 bytes: ten characters at 33 to 42,
    // then zeros up to 62. The server id follows at 63 as four little-endian bytes, and the 125
    // bytes from 67 to the end stay zero.
    EXPECT_EQ(login[32], 10);
    EXPECT_EQ(login.sliced(33, 10), QByteArray("1001X56789"));
    EXPECT_EQ(login.sliced(43, 20), QByteArray(20, '\0'));
    EXPECT_EQ(qFromLittleEndian<qint32>(login.constData() + 63), 12);
    EXPECT_EQ(login.sliced(67), QByteArray(125, '\0'));

    EXPECT_TRUE(m_connection->heartbeatTimerEnabled());
    EXPECT_TRUE(logged(QStringLiteral("已连接上服务器。")));
    EXPECT_TRUE(logged(QStringLiteral("收到了已连接数据包。")));
    EXPECT_TRUE(logged(QStringLiteral("发送登录数据包。")));
}

TEST_F(TrackConnectionTest, ExpertListAndRecordsArriveInPieces)
{
    make();
    m_connection->Start();
    logIn();
    const QByteArray list = toGbk(u"1,abc,老王\r\n2,def");
    const QByteArray records =
        encodeTrackOrderRecord(sampleRecord("A1", 0)) + encodeTrackOrderRecord(sampleRecord("A1", 1));
    // Three packets in one stream: a login reply without a body, one with the expert list, and two
    // records followed by three bytes that are too short for another record and must not yield
    // one.
    const QByteArray stream = buildTrackPacket(ptLoginOk) + buildTrackPacket(ptLoginOk, list) +
                              buildTrackPacket(ptMatchData, records + "xyz");
    // The first 40 bytes hold the whole first packet and the beginning of the next header. The
    // login line must appear already now, while the unfinished packet waits for the rest.
    m_peer.send(stream.first(40));
    ASSERT_TRUE(waitUntil([&] { return loggedEnding(QStringLiteral("登录成功。")); }));
    // The cut at 240 takes no account of packet borders either; the pieces have to be joined
    // before a packet is read.
    m_peer.send(stream.sliced(40, 200));
    m_peer.send(stream.sliced(240));
    ASSERT_TRUE(waitUntil([&] { return m_records.size() == 2; }));
    EXPECT_EQ(m_lists, std::vector<QByteArray>{list}) << "an empty list is not passed on";
    EXPECT_EQ(m_records[0], sampleRecord("A1", 0));
    EXPECT_EQ(m_records[1], sampleRecord("A1", 1));
    EXPECT_EQ(m_log.count(QStringLiteral("10:00:00->收到一条撮合数据。")), 2);
    // Both login replies are logged, although just the one with a body led to expertListReceived.
    EXPECT_EQ(m_log.count(QStringLiteral("10:00:00->登录成功。")), 2);
}

TEST_F(TrackConnectionTest, BurstIsHandedOnInSlices)
{
    make();
    m_connection->Start();
    logIn();
    QByteArray body;
    for (int i = 0; i < 1000; ++i)
        body += encodeTrackOrderRecord(sampleRecord(QByteArray::number(i)));
    std::optional<size_t> deliveredAtNextTurn;
    // The fixture's own slot was connected earlier in make and therefore runs first, so the size
    // is already 1 when this slot sees the first record.
    QObject::connect(m_connection.get(), &TrackConnection::orderRecordReceived, m_connection.get(), [&] {
        if (m_records.size() == 1) {
            // A timer of 0 ms fires when the event loop next gets a turn. The number of records at
            // that moment is what the first slice delivered; handing over the whole packet in one
            // go would make it 1000.
            QTimer::singleShot(0, m_connection.get(), [&] { deliveredAtNextTurn = m_records.size(); });
        }
    });
    m_peer.send(buildTrackPacket(ptMatchData, body));
    ASSERT_TRUE(waitUntil([&] { return m_records.size() == 1000; }));
    ASSERT_TRUE(deliveredAtNextTurn.has_value());
    EXPECT_LE(*deliveredAtNextTurn, size_t(TrackConnection::ItemsPerTurn))
        << "the event loop ran between slices";
    // Slicing must not reorder: record i carries i as its order number.
    for (size_t i = 0; i < m_records.size(); ++i)
        ASSERT_EQ(m_records[i].OrderNo, QByteArray::number(qsizetype(i)));
}

// The clock stands still until a test moves it, so the silence here is exact. Ticks at 60000 and
// 180000 ms send, as the greeting came at 0. The answer at 180000 starts the count again, the tick
// at 360000 is again exactly at the limit, and one millisecond more closes the link.
TEST_F(TrackConnectionTest, HeartbeatsUntilSilenceOutlastsTheTimeout)
{
    make();
    m_connection->Start();
    logIn();

    m_clock.advanceMs(60000);
    m_connection->TimerHeartBeatTimer();
    const QByteArray heartbeat = m_peer.take(TrackRequestSize);
    EXPECT_EQ(heartbeat, BuildTrackRequest(ptHeartbeat, "1001X56789", 12)) << "version 3, not the echo";
    EXPECT_TRUE(loggedEnding(QStringLiteral("发送心跳数据包。")));

    // A login reply is no sign of life; a heartbeat answer is.
    m_peer.send(buildTrackPacket(ptLoginOk, "1,a"));
    m_clock.advanceMs(120000);
    m_connection->TimerHeartBeatTimer();
    EXPECT_EQ(packetType(m_peer.take(TrackRequestSize)), ptHeartbeat) << "exactly 180000 ms still sends";
    m_peer.send(buildTrackPacket(ptHeartbeat));
    // The answer must be handled before the clock moves on, or its arrival would be noted at the
    // later time.
    ASSERT_TRUE(waitUntil([&] { return loggedEnding(QStringLiteral("收到服务器返回的心跳包。")); }));
    m_clock.advanceMs(180000);
    m_connection->TimerHeartBeatTimer();
    EXPECT_EQ(packetType(m_peer.take(TrackRequestSize)), ptHeartbeat);

    m_clock.advanceMs(1);
    m_connection->TimerHeartBeatTimer();
    EXPECT_TRUE(loggedEnding(QStringLiteral("连接超时，断开连接。")));
    EXPECT_TRUE(waitClosed());
    settle();
    EXPECT_EQ(m_peer.pending(), 0) << "nothing is sent on a timeout";
    EXPECT_EQ(m_states.back(), false);

    // The same handler reconnects once the link is down, so closing and reconnecting take two
    // ticks.
    m_connection->TimerHeartBeatTimer();
    EXPECT_TRUE(loggedEnding(QStringLiteral("重新连接服务器。")));
    logIn(2);
}

TEST_F(TrackConnectionTest, TickCounterWrapAroundIsNoSilence)
{
    make();
    // Brings the tick close to the top of its 32-bit range before the link starts. The cast to 64
    // bits comes first because a 32-bit 1 cannot be shifted by 32.
    m_clock.advanceMs((qint64(1) << 32) - 1000 - 3000);
    m_connection->Start();
    logIn();
    m_clock.advanceMs(5000); // the 32-bit tick passes zero
    // Just 5000 ms have passed, far below the 180000 allowed. Taking the small tick after the wrap
    // at face value against the large one before it would give a wrong silence.
    m_connection->TimerHeartBeatTimer();
    EXPECT_EQ(packetType(m_peer.take(TrackRequestSize)), ptHeartbeat);
    EXPECT_FALSE(loggedEnding(QStringLiteral("连接超时，断开连接。")));
}

TEST_F(TrackConnectionTest, ServerCloseAndRestartAreRecoveredByTheTick)
{
    make();
    m_connection->Start();
    logIn();

    m_peer.closeClient();
    ASSERT_TRUE(waitClosed());
    EXPECT_TRUE(waitUntil([&] { return loggedEnding(QStringLiteral("断开服务器。")); }));
    // An orderly close by the server is logged as a disconnect, not as an error.
    EXPECT_FALSE(loggedEnding(QStringLiteral("通讯错误。")));
    m_connection->TimerHeartBeatTimer();
    logIn(2);

    // The port is read while the server still listens, since the restart below must use the one in
    // the connection's settings.
    const quint16 port = m_peer.port();
    m_peer.closeClient();
    // Both steps are needed: one ends the current link, the other makes the next attempt fail.
    m_peer.stopListening();
    ASSERT_TRUE(waitClosed());
    m_connection->TimerHeartBeatTimer();
    EXPECT_TRUE(waitUntil([&] { return loggedEnding(QStringLiteral("通讯错误。")); }))
        << "refused while down";
    EXPECT_TRUE(waitClosed());

    ASSERT_TRUE(m_peer.listen(port));
    m_connection->TimerHeartBeatTimer();
    logIn(3);
    EXPECT_TRUE(m_connection->heartbeatTimerEnabled());
}

// Each refusal ends the link and sets a status after which neither the tick nor a refresh connects
// again. Two kinds leave a log line; the login from elsewhere shows a box instead, which the null
// log marks.
TEST_F(TrackConnectionTest, RefusalsCloseForGood)
{
    struct Case
    {
        quint8 type;
        quint8 status;
        const char* log;
    };
    const Case cases[] = {
        {ptBlacklisted, TrackBlacklisted, "黑名单用户。"},
        {ptNotSubscriber, TrackNotSubscriber, "非高手追踪用户。"},
        {ptLoggedInElsewhere, TrackLoggedInElsewhere, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The cases share one fixture, so the last round's connection goes before its records are
        // cleared.
        TearDown();
        m_log.clear();
        m_boxes.clear();
        m_records.clear();
        make();
        // The peer's count runs on across the cases, so each round measures from its own start.
        const int before = m_peer.connections();
        m_connection->Start();
        logIn(before + 1);
        std::vector<quint8> statuses;
        QObject::connect(m_connection.get(), &TrackConnection::trackStatusChanged, m_connection.get(),
                         [&](quint8 status) { statuses.push_back(status); });
        // The order record travels in the same write as the refusal, so it may already be in the
        // client's buffer when the refusal is handled.
        m_peer.send(buildTrackPacket(c.type) +
                    buildTrackPacket(ptMatchData, encodeTrackOrderRecord(sampleRecord())));
        ASSERT_TRUE(waitUntil([&] { return m_connection->TrackStatus() != TrackNormal; }));
        EXPECT_EQ(m_connection->TrackStatus(), c.status);
        EXPECT_EQ(statuses, std::vector<quint8>{c.status});
        EXPECT_TRUE(connectionClosed());
        if (c.log) {
            EXPECT_TRUE(loggedEnding(QString::fromUtf8(c.log)));
            EXPECT_TRUE(m_boxes.shown().isEmpty());
        } else {
            ASSERT_EQ(m_boxes.shown().size(), 1);
            EXPECT_EQ(m_boxes.lastText(),
                      QStringLiteral(
                          "您的帐号张三从其它地方登录了，您将无法再使用高手跟踪功能，其它功能不受影响。"));
            EXPECT_EQ(m_boxes.shown().front().caption, QStringLiteral("提示信息"));
            EXPECT_EQ(m_boxes.shown().front().icon, MessageIcon::Information);
        }

        const qsizetype lines = m_log.size();
        m_clock.advanceMs(60000);
        m_connection->TimerHeartBeatTimer();
        m_connection->TrackRefresh();
        settle();
        EXPECT_EQ(m_peer.connections(), before + 1) << "no reconnect";
        EXPECT_EQ(m_log.size(), lines) << "ticks and refresh do nothing";
        EXPECT_TRUE(m_records.empty()) << "data behind a refusal is not acted on";
    }
}

// With a live link a refresh sends a request for the orders over it; without one it connects, and
// the login follows as on the first start.
TEST_F(TrackConnectionTest, RefreshAsksForOrdersOrConnects)
{
    make();
    m_connection->Start();
    logIn();
    m_connection->TrackRefresh();
    EXPECT_EQ(m_peer.take(TrackRequestSize), BuildTrackRequest(ptRequestOrders, "1001X56789", 12));
    EXPECT_TRUE(loggedEnding(QStringLiteral("发送请求委托数据的数据包。")));
    EXPECT_EQ(m_peer.connections(), 1);

    m_peer.closeClient();
    ASSERT_TRUE(waitClosed());
    m_connection->TrackRefresh();
    EXPECT_TRUE(loggedEnding(QStringLiteral("连接服务器。")));
    logIn(2);
}

// The server is down when the panel starts: the link keeps trying on its own, pausing 1, 2, 4 ... 60 s,
// and is reached without a click once the server comes up; the pauses start again from 1 s after it
// has greeted the client.
TEST_F(TrackConnectionTest, RefusedFirstConnectionIsRetriedWithGrowingPauses)
{
    // Once the server stops listening its port reads as 0, so the number is kept for the settings
    // and for the later restart.
    const quint16 port = m_peer.port();
    m_peer.stopListening();
    make(60000, 180000, QString::number(port));
    std::vector<int> scheduled;
    QObject::connect(m_connection.get(), &TrackConnection::retryScheduled, m_connection.get(),
                     [&](int pauseMs) { scheduled.push_back(pauseMs); });
    m_connection->Start();
    // Each pause doubles the one before up to 60000: after 32000 would come 64000, which is cut to
    // the limit and then repeats.
    const std::vector<int> pauses{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (size_t attempt = 0; attempt < pauses.size(); ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return scheduled.size() == attempt + 1; })) << attempt;
        EXPECT_EQ(m_connection->retryPendingMs(), pauses[attempt]);
        // Calling the handler by hand makes the next attempt at once instead of after the pause.
        // The last round leaves it out, so the final retry is still pending for the checks below.
        if (attempt + 1 < pauses.size())
            m_connection->RetryTimerTimer();
    }
    EXPECT_EQ(scheduled, pauses);
    EXPECT_FALSE(m_connection->heartbeatTimerEnabled());

    ASSERT_TRUE(m_peer.listen(port));
    m_connection->RetryTimerTimer();
    logIn();
    EXPECT_TRUE(loggedEnding(QStringLiteral("重新连接服务器。")));
    // A value of -1 means that no retry is pending.
    EXPECT_EQ(m_connection->retryPendingMs(), -1);

    m_peer.closeClient();
    // The greeting has reset the pauses, so the next loss begins at 1000 again and not at 60000.
    ASSERT_TRUE(waitUntil([&] { return m_connection->retryPendingMs() == 1000; }));
    m_connection->TrackRefresh();
    EXPECT_EQ(m_connection->retryPendingMs(), -1) << "Refresh tries at once";
    logIn(2);
}

// While the box about the login elsewhere is open, the heartbeat clock and the retries leave the
// link alone.
TEST_F(TrackConnectionTest, NothingTicksWhileTheLoginElsewhereBoxIsOpen)
{
    make();
    m_connection->Start();
    logIn();
    m_boxes.whileOpen([this] {
        // Ten minutes is well past the timeout of 180000 ms, so without the guard the first tick
        // would close the link and the second would reconnect it.
        m_clock.advanceMs(600000);
        m_connection->TimerHeartBeatTimer();
        m_connection->TimerHeartBeatTimer();
        m_connection->RetryTimerTimer();
        // Gives a wrongly opened connection or a stray packet time to reach the peer before the
        // counts are checked.
        settle();
    });
    m_peer.send(buildTrackPacket(ptLoggedInElsewhere));
    ASSERT_TRUE(waitUntil([&] { return m_connection->TrackStatus() == TrackLoggedInElsewhere; }));
    EXPECT_FALSE(loggedEnding(QStringLiteral("连接超时，断开连接。")));
    EXPECT_FALSE(loggedEnding(QStringLiteral("发送心跳数据包。")));
    EXPECT_FALSE(loggedEnding(QStringLiteral("重新连接服务器。")));
    EXPECT_EQ(m_peer.pending(), 0);
    EXPECT_EQ(m_peer.connections(), 1);
    EXPECT_EQ(m_connection->retryPendingMs(), -1);
}

TEST_F(TrackConnectionTest, TimingSettingsAtTheirLimits)
{
    make(0, 180000);
    m_connection->Start();
    logIn();
    EXPECT_FALSE(m_connection->heartbeatTimerEnabled()) << "an interval of 0 leaves the timer off";

    TearDown();
    // No time has passed on the clock since the greeting, yet a silence of 0 ms already exceeds
    // -1, so the first tick closes the link.
    make(60000, -1);
    m_connection->Start();
    logIn(2);
    m_connection->TimerHeartBeatTimer();
    EXPECT_TRUE(loggedEnding(QStringLiteral("连接超时，断开连接。"))) << "a negative timeout closes at once";
    EXPECT_TRUE(waitClosed());
}

} // namespace
} // namespace morlix::test
