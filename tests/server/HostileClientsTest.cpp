/*
 * Sends the server too many fields, codes or registrations, as well as slow, oversized, malformed
 * and encrypted input, and checks that each is refused in its own way while other clients still
 * get answers. Complete requests go through client(). RawConnection writes the bytes itself where
 * a test needs an unfinished request, a false length or a chosen source address.
 */
#include "ServerFixture.h"

#include "common/GbkCodec.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace morlix::test {
namespace {

// Limits each single wait, not a whole exchange.
constexpr int waitMs = 10000;

// A raw connection to the server process, driven with blocking calls.
class RawConnection
{
public:
    // `from` is the local address: any 127.x.y.z reaches the server on 127.0.0.1.
    explicit RawConnection(quint16 port, const QHostAddress& from = QHostAddress::LocalHost)
    {
        // Binding before connecting sets the source address the server sees, so one machine can
        // act as several clients.
        m_socket.bind(from);
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(waitMs);
    }

    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        // No event loop runs here, so this blocking wait is what pushes the bytes out.
        m_socket.waitForBytesWritten(waitMs);
    }

    // Everything the server sends until it closes the connection.
    QByteArray untilClosed()
    {
        QByteArray received;
        while (m_socket.state() == QAbstractSocket::ConnectedState && m_socket.waitForReadyRead(waitMs))
            received += m_socket.readAll();
        // The last bytes can arrive together with the close, after the loop has ended. A server
        // that stays silent ends the loop by timeout, and the result is whatever came so far.
        return received + m_socket.readAll();
    }

private:
    QTcpSocket m_socket;
};

class HostileClientsTest : public SharedServerTest
{
};

TEST_F(HostileClientsTest, QuoteRequestsNameAtMostAThousandCodes)
{
    QByteArray codes;
    for (int i = 0; i < 1000; ++i)
        codes += "1600000,";
    const QString path = QStringLiteral("hq1/BinStock.dll?field=zx&stock=");
    // The list ends with a comma, and the empty part after it must not count as code 1001. The
    // next request fills that part and goes over the limit.
    EXPECT_EQ(client().get(path + QString::fromLatin1(codes)).status, 200);
    EXPECT_EQ(client().get(path + QString::fromLatin1(codes + "1600000")).status, 400);
}

TEST_F(HostileClientsTest, FormsOfMoreThan64FieldsAreRefused)
{
    QByteArray many;
    for (int i = 0; i < 64; ++i)
        many += "&f" + QByteArray::number(i) + "=1";
    // With userid the 64 numbered fields make 65. This route reports the refusal as text in the
    // body, while the form page below answers with status 400.
    const HttpReply reply =
        client().request(QStringLiteral("site1"), "money.dll", "1X1", "userid=1X1" + many);
    EXPECT_EQ(fromGbk(reply.body), QStringLiteral("1:请求的参数过多。"));
    // mid(1) drops the leading "&", and x is then the 65th field.
    EXPECT_EQ(client().post(QStringLiteral("community/register.html"), many.mid(1) + "&x=1", {}).status, 400);
}

TEST_F(HostileClientsTest, OneAddressMayTryToRegisterTenTimesAnHour)
{
    // Each attempt has its own number in the name, so a refusal cannot come from a name already
    // taken. HTTP/1.0 makes the server close after its reply, which ends untilClosed().
    const auto attempt = [this](const QHostAddress& from, int n) {
        RawConnection connection(server().port(), from);
        const QByteArray body = "name=quota" + QByteArray::number(n) + "&password=secret1&password2=secret1";
        connection.send("POST /community/register.html HTTP/1.0\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
        return connection.untilClosed();
    };
    const QHostAddress busy(QStringLiteral("127.0.0.5"));
    for (int n = 0; n < 10; ++n)
        EXPECT_TRUE(attempt(busy, n).startsWith("HTTP/1.1 200")) << n;
    const QByteArray refused = attempt(busy, 10);
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 429"));
    EXPECT_TRUE(fromGbk(refused).contains(QStringLiteral("本地址注册次数过多")));
    // A second address succeeds right after the refusal, so the count is kept for each address and
    // not for the whole server.
    EXPECT_TRUE(
        fromGbk(attempt(QHostAddress(QStringLiteral("127.0.0.6")), 11)).contains(QStringLiteral("注册成功")));
}

TEST_F(HostileClientsTest, OtherClientsAreAnsweredWhileOneSendsSlowOversizedOrMalformedRequests)
{
    RawConnection slow(server().port());
    // The head stops in the middle of a header, so this request stays unfinished for the whole
    // test.
    slow.send("POST /site1/dll/login.dll HTTP/1.0\r\nContent-Length: 100\r\nCookie: ");
    RawConnection idle(server().port());
    RawConnection oversized(server().port());
    oversized.send("POST /site1/dll/login.dll HTTP/1.0\r\nContent-Length: 100000000000\r\n\r\n");
    // Sends 16 times 64 KiB, or 1 MiB, a small part of the announced length. The refusal cannot
    // depend on the body being complete.
    for (int i = 0; i < 16; ++i)
        oversized.send(QByteArray(64 * 1024, '&'));
    RawConnection malformed(server().port());
    malformed.send("GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n");

    // Asked while all four connections are still there and before their replies are read.
    const HttpReply online = client().get(QStringLiteral("site1/client/online.asp"));
    EXPECT_EQ(online.status, 200);
    EXPECT_TRUE(online.body.startsWith("MORLIX:"));
    EXPECT_TRUE(oversized.untilClosed().startsWith("HTTP/1.1 413"));
    EXPECT_TRUE(malformed.untilClosed().startsWith("HTTP/1.1 400"));
    EXPECT_EQ(client().get(QStringLiteral("config.ini")).status, 200);
}

TEST_F(HostileClientsTest, TlsClientsOnThePlainPortsFailTheirHandshakeAndAreClosed)
{
    for (const quint16 port : {server().port(), server().trackPort()}) {
        QSslSocket tls;
        // With the certificate check off, only the handshake itself can make the connection fail.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        EXPECT_FALSE(tls.waitForEncrypted(10000)) << port;
        // Waiting makes sense only while the socket is not yet closed, as the failed handshake may
        // have closed it already.
        if (tls.state() != QAbstractSocket::UnconnectedState)
            tls.waitForDisconnected(10000);
        EXPECT_EQ(tls.state(), QAbstractSocket::UnconnectedState) << port;
    }
    EXPECT_EQ(client().get(QStringLiteral("site1/client/online.asp")).status, 200);
}

} // namespace
} // namespace morlix::test
