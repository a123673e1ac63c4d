#pragma once

#include "protocol/TrackProtocol.h"

#include <QByteArray>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace morlix::test {

inline constexpr int trackWaitMs = 10000;

// A tracking link as a test drives it: blocking reads of exact sizes with a deadline.
class TrackClient
{
public:
    // `from` is the local address of the link: any 127.x.y.z reaches the server on 127.0.0.1. With
    // `caFile`, the link speaks TLS and trusts that authority alone.
    explicit TrackClient(quint16 port, const QHostAddress& from = QHostAddress::LocalHost,
                         const QString& caFile = {})
    {
        m_socket.bind(from);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (caFile.isEmpty()) {
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            m_socket.waitForConnected(trackWaitMs);
            return;
        }
        QSslConfiguration configuration = m_socket.sslConfiguration();
        configuration.setCaCertificates(QSslCertificate::fromPath(caFile));
        m_socket.setSslConfiguration(configuration);
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForEncrypted(trackWaitMs);
    }

    QByteArray read(qsizetype size)
    {
        while (m_socket.bytesAvailable() < size) {
            if (!m_socket.waitForReadyRead(trackWaitMs))
                break;
        }
        return m_socket.read(size);
    }

    // The next whole packet: header and body.
    QByteArray packet()
    {
        const QByteArray header = read(TrackHeaderSize);
        if (header.size() < TrackHeaderSize)
            return header;
        return header + read(TrackHeader::fromBytes(header)->Length);
    }

    void send(const QByteArray& bytes)
    {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(trackWaitMs);
    }

    // Sends one byte at a time, each in its own segment.
    void sendBytewise(const QByteArray& bytes)
    {
        for (const char byte : bytes) {
            m_socket.write(&byte, 1);
            m_socket.waitForBytesWritten(trackWaitMs);
        }
    }

    // True when the server closes the link (after whatever it sent is read).
    bool closedByServer()
    {
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return true;
        m_socket.waitForDisconnected(trackWaitMs);
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

    // Greeting, then the login built from it; returns the answer.
    QByteArray login(const QByteArray& key, qint32 serverId)
    {
        const Result<TrackHeader> greeting = TrackHeader::fromBytes(read(TrackHeaderSize));
        if (!greeting)
            return {};
        send(BuildTrackLogin(*greeting, key, serverId));
        return packet();
    }

    QSslSocket& socket() { return m_socket; }

private:
    QSslSocket m_socket;
};

// The order record of a ptMatchData packet of one record.
inline TrackOrderRecord recordOf(const QByteArray& packet)
{
    const Result<TrackOrderRecord> record =
        decodeTrackOrderRecord(QByteArrayView(packet).sliced(TrackHeaderSize));
    return record ? *record : TrackOrderRecord{};
}

} // namespace morlix::test
