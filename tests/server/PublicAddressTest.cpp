/*
 * Checks that the addresses in the config.ini a server hands out follow its own settings and not
 * the Host header of the request. A raw socket sends the header, the body of the reply is parsed
 * as an ini file, and the entries are compared for a server without --public-url and for one with
 * it.
 */
#include "ContestClient.h"
#include "ServerProcess.h"

#include "common/IniFile.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

constexpr int waitMs = 10000;

// config.ini as a client that names `host` in its Host header gets it.
IniFile configAskedAs(quint16 port, const QByteArray& host)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(waitMs);
    socket.write("GET /config.ini HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
    QByteArray reply;
    // The end of the reply is the server closing the connection. Bytes that came in together with
    // the close are still buffered when the loop ends, so they are read once more after it.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(waitMs))
        reply += socket.readAll();
    reply += socket.readAll();
    // The blank line is four bytes long. Without one, indexOf gives -1 and parsing starts at byte
    // 3.
    return IniFile::fromBytes(reply.mid(reply.indexOf("\r\n\r\n") + 4));
}

TEST(PublicAddressTest, HandedOutAddressesAreThePublicUrlWhateverHostARequestNames)
{
    ServerProcess plain;
    ASSERT_TRUE(plain.start()) << plain.errors().toStdString();
    const IniFile forged = configAskedAs(plain.port(), "evil.example:80");
    EXPECT_EQ(forged.readString(QStringLiteral("server"), QStringLiteral("ip1"), {}),
              plain.baseUrl() + QStringLiteral("site1/"));
    EXPECT_EQ(forged.readString(QStringLiteral("track"), QStringLiteral("ip"), {}),
              QStringLiteral("127.0.0.1"));

    ServerProcess published({QStringLiteral("--public-url"), QStringLiteral("http://contest.example:8000")});
    ASSERT_TRUE(published.start()) << published.errors().toStdString();
    // Naming the loopback address makes a config built from the header differ from the published
    // one.
    const IniFile config = configAskedAs(published.port(), "127.0.0.1");
    EXPECT_EQ(config.readString(QStringLiteral("server"), QStringLiteral("ip1"), {}),
              QStringLiteral("http://contest.example:8000/site1/"));
    EXPECT_EQ(config.readString(QStringLiteral("URL"), QStringLiteral("community"), {}),
              QStringLiteral("http://contest.example:8000/community/"));
    EXPECT_EQ(config.readString(QStringLiteral("track"), QStringLiteral("ip"), {}),
              QStringLiteral("contest.example"));
    EXPECT_EQ(config.readString(QStringLiteral("track"), QStringLiteral("port"), {}),
              QString::number(published.trackPort()));
}

} // namespace
} // namespace morlix::test
