/*
 * Keeps one socket link to the tracking server, plain or TLS, and turns its bytes into signals for
 * orders, the expert list, link state and log lines. Received bytes go through the decoder into a
 * pending queue, from which records are emitted and packets handled in order. The server's first
 * packet triggers the login and starts the heartbeat, whose ticks also detect a silent link. A
 * lost link is reopened after growing pauses, while a refusal changes the track status, which
 * every reconnecting path checks, and so ends the retries.
 */
#include "tracking/TrackConnection.h"

#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/MessageBoxes.h"

#include <QSslConfiguration>
#include <QSslError>
#include <QStringList>

#include <algorithm>

namespace morlix {

TrackServerAddress readTrackServerAddress(const IniFile& config)
{
    TrackServerAddress address;
    address.host = config.readString(QStringLiteral("track"), QStringLiteral("ip"), QString());
    address.port = config.readString(QStringLiteral("track"), QStringLiteral("port"), address.port);
    // Any non-zero integer turns TLS on; a missing key leaves it off. A missing port keeps the
    // default the structure was built with.
    address.tls = config.readInteger(QStringLiteral("track"), QStringLiteral("TLS"), 0) != 0;
    return address;
}

int ReconnectBackoff::nextPauseMs()
{
    // Returns the current pause and doubles the stored one for the next call, so a first pause p
    // is followed by 2p and 4p until LongestPauseMs caps it.
    const int pause = m_pauseMs;
    m_pauseMs = std::min(m_pauseMs * 2, LongestPauseMs);
    return pause;
}

TrackConnection::TrackConnection(Settings settings, const Clock& clock, MessageBoxes& messageBoxes,
                                 QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_clock(clock), m_messageBoxes(messageBoxes)
{
    if (m_settings.heartbeatIntervalMs > 0) {
        m_timerHeartBeat.setInterval(m_settings.heartbeatIntervalMs);
    }
    connect(&m_timerHeartBeat, &QTimer::timeout, this, &TrackConnection::TimerHeartBeatTimer);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &TrackConnection::RetryTimerTimer);
    connect(&m_socket, &QSslSocket::readyRead, this, &TrackConnection::onReadyRead);
    connect(&m_socket, &QSslSocket::stateChanged, this, &TrackConnection::onStateChanged);
    // With TLS the link counts as ready only after the handshake, not when the TCP connection is
    // made.
    connect(&m_socket, m_settings.server.tls ? &QSslSocket::encrypted : &QSslSocket::connected, this,
            &TrackConnection::onLinkReady);
    connect(&m_socket, &QSslSocket::sslErrors, this, &TrackConnection::onSslErrors);
    connect(&m_socket, &QSslSocket::disconnected, this,
            [this] { AppendTrackLog(QStringLiteral("断开服务器。")); });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server closing the link is an ordinary end, logged as such by the disconnect; a
        // certificate that failed verification was logged with its reason.
        if (error != QAbstractSocket::RemoteHostClosedError &&
            !(error == QAbstractSocket::SslHandshakeFailedError && m_certificateFailed)) {
            AppendTrackLog(QStringLiteral("通讯错误。"));
        }
    });
}

TrackConnection::~TrackConnection()
{
    // The socket would report its own close to a half-destroyed owner.
    m_socket.disconnect(this);
    m_socket.abort();
}

void TrackConnection::Start()
{
    // Set before connecting, because scheduleRetry ignores failures until the flag is true.
    m_started = true;
    connectToServer();
}

void TrackConnection::TrackRefresh()
{
    if (m_trackStatus != TrackNormal) {
        return;
    }
    switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState:
        AppendTrackLog(QStringLiteral("发送请求委托数据的数据包。"));
        send(BuildTrackRequest(ptRequestOrders, m_settings.userId, m_settings.serverId));
        break;
    case QAbstractSocket::UnconnectedState:
        // The attempt made now replaces the waiting one; otherwise the timer would fire during it.
        m_retryTimer.stop();
        connectToServer();
        AppendTrackLog(QStringLiteral("连接服务器。"));
        break;
    default:
        // An attempt or a close is under way; a second connect would only be refused.
        break;
    }
}

void TrackConnection::TimerHeartBeatTimer()
{
    // While the box about the login elsewhere is open the link is as good as refused: a tick now would
    // drop and reopen it behind the user's back.
    if (m_trackStatus != TrackNormal || m_refusing) {
        return;
    }
    switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState: {
        // Unsigned 32-bit difference, as the tick counts of the link's design: a wrap-around of the
        // counter does no harm.
        const quint32 elapsed = static_cast<quint32>(m_clock.tickMs()) - m_lastTrackReceive;
        // A negative timeout counts as expired at once; cast to unsigned, -1 would become
        // 4294967295 and practically never expire. For the wrap-around, a last receipt at
        // 4294967290 and a tick at 10 give 16 ms.
        if (m_settings.noHeartbeatTimeoutMs < 0 ||
            elapsed > static_cast<quint32>(m_settings.noHeartbeatTimeoutMs)) {
            AppendTrackLog(QStringLiteral("连接超时，断开连接。"));
            // Aborting brings the socket to the unconnected state, and onStateChanged then
            // schedules the reconnect.
            closeSocket();
        } else {
            AppendTrackLog(QStringLiteral("发送心跳数据包。"));
            send(BuildTrackRequest(ptHeartbeat, m_settings.userId, m_settings.serverId));
        }
        break;
    }
    // The heartbeat timer keeps running after a lost link, so a tick may come before the retry
    // pause is over and reconnect early.
    case QAbstractSocket::UnconnectedState:
        m_retryTimer.stop();
        AppendTrackLog(QStringLiteral("重新连接服务器。"));
        connectToServer();
        break;
    default:
        break;
    }
}

void TrackConnection::RetryTimerTimer()
{
    m_retryTimer.stop();
    if (m_trackStatus != TrackNormal || m_refusing || m_socket.state() != QAbstractSocket::UnconnectedState) {
        return;
    }
    AppendTrackLog(QStringLiteral("重新连接服务器。"));
    connectToServer();
}

void TrackConnection::scheduleRetry()
{
    // A pause already running is left alone, so several reports of one failure neither restart it
    // nor lengthen the backoff twice.
    if (!m_started || m_trackStatus != TrackNormal || m_refusing || m_retryTimer.isActive()) {
        return;
    }
    const int pause = m_backoff.nextPauseMs();
    m_retryTimer.start(pause);
    Q_EMIT retryScheduled(pause);
}

void TrackConnection::connectToServer()
{
    // Bytes of a half-received packet and unhandled items belong to the previous link and must not
    // mix with the new stream.
    m_decoder.reset();
    m_pending.clear();
    m_certificateFailed = false;
    bool isNumber = false;
    const uint port = m_settings.server.port.toUInt(&isNumber);
    // A port that is not a number from 1 to 65535 ends the attempt before the socket is touched,
    // and no retry is scheduled.
    if (!isNumber || port == 0 || port > 65535) {
        AppendTrackLog(QStringLiteral("通讯错误。"));
        return;
    }
    if (!m_settings.server.tls) {
        m_socket.connectToHost(m_settings.server.host, static_cast<quint16>(port));
        return;
    }
    const Result<QList<QSslCertificate>> authorities = contestAuthorities(m_settings.trust);
    if (!authorities) {
        // No link without verification; the next attempt reads the file again.
        AppendTrackLog(QString(authorities.error()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        // The socket has not left the unconnected state, so no state change would schedule this
        // retry.
        scheduleRetry();
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!authorities->isEmpty()) {
        // Naming authorities replaces the system's, so they are named as well.
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + *authorities);
    }
    m_socket.setSslConfiguration(tls);
    m_socket.connectToHostEncrypted(m_settings.server.host, static_cast<quint16>(port));
}

void TrackConnection::onLinkReady()
{
    // A plain link is announced by onStateChanged instead, so each kind reports its connection
    // once.
    if (m_settings.server.tls) {
        Q_EMIT trackStateChanged(true);
    }
    AppendTrackLog(QStringLiteral("已连接上服务器。"));
}

void TrackConnection::onSslErrors(const QList<QSslError>& errors)
{
    QStringList reasons;
    for (const QSslError& error : errors) {
        reasons.append(error.errorString());
    }
    // The errors are not ignored, so the handshake fails next; the flag keeps that failure from
    // being logged a second time as a general error.
    m_certificateFailed = true;
    AppendTrackLog(QStringLiteral("无法验证服务器证书：%1（%2）")
                       .arg(m_settings.server.host, reasons.join(QStringLiteral("；"))));
}

void TrackConnection::closeSocket()
{
    // Unsent data is dropped at once, as a socket without linger time does.
    m_socket.abort();
}

void TrackConnection::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState && !m_settings.server.tls) {
        Q_EMIT trackStateChanged(true);
    } else if (state == QAbstractSocket::UnconnectedState) {
        // Also reported for an attempt that never connected, so receivers may get false without a
        // preceding true.
        Q_EMIT trackStateChanged(false);
        scheduleRetry();
    }
}

void TrackConnection::onReadyRead()
{
    std::vector<TrackStreamItem> items = m_decoder.feed(m_socket.readAll());
    m_pending.insert(m_pending.end(), std::make_move_iterator(items.begin()),
                     std::make_move_iterator(items.end()));
    // When a later turn is already queued, new items just join the end of the queue and wait for
    // it, which keeps their order.
    if (!m_handlingScheduled) {
        handlePending();
    }
}

void TrackConnection::handlePending()
{
    m_handlingScheduled = false;
    for (int handled = 0; handled < ItemsPerTurn && !m_pending.empty(); ++handled) {
        // A refusal closes the link; what the server sent behind it is not acted on.
        if (m_trackStatus != TrackNormal || m_refusing) {
            return;
        }
        // The item is moved out of the queue first, because handling it can clear the queue
        // through refuse.
        const TrackStreamItem item = std::move(m_pending.front());
        m_pending.pop_front();
        if (const auto* record = std::get_if<TrackOrderRecord>(&item)) {
            AppendTrackLog(QStringLiteral("收到一条撮合数据。"));
            Q_EMIT orderRecordReceived(*record);
        } else {
            handlePacket(std::get<TrackPacket>(item));
        }
    }
    // Twice ItemsPerTurn plus one waiting items take three turns.
    if (!m_pending.empty() && m_trackStatus == TrackNormal) {
        // A burst is shown in slices, so the window stays responsive while thousands of orders arrive.
        m_handlingScheduled = true;
        QMetaObject::invokeMethod(this, &TrackConnection::handlePending, Qt::QueuedConnection);
    }
}

void TrackConnection::handlePacket(const TrackPacket& packet)
{
    switch (packet.header.Type) {
    case ptConnected:
        AppendTrackLog(QStringLiteral("收到了已连接数据包。"));
        AppendTrackLog(QStringLiteral("发送登录数据包。"));
        send(BuildTrackLogin(packet.header, m_settings.userId, m_settings.serverId));
        if (m_settings.heartbeatIntervalMs > 0 && !m_timerHeartBeat.isActive()) {
            m_timerHeartBeat.start();
        }
        // The backoff restarts at the server's first packet, not at the socket connection, so a
        // server that accepts and drops links at once still faces growing pauses.
        m_backoff.reset();
        // Without a fresh time here, the first heartbeat tick would measure the silence from the
        // previous link.
        markReceived();
        break;
    case ptLoginOk:
        AppendTrackLog(QStringLiteral("登录成功。"));
        if (!packet.body.isEmpty()) {
            Q_EMIT expertListReceived(packet.body);
        }
        break;
    case ptBlacklisted:
        refuse(TrackBlacklisted);
        AppendTrackLog(QStringLiteral("黑名单用户。"));
        break;
    case ptNotSubscriber:
        refuse(TrackNotSubscriber);
        AppendTrackLog(QStringLiteral("非高手追踪用户。"));
        break;
    case ptLoggedInElsewhere:
        // The box is modal; packets that arrive while it is open are not acted on.
        m_refusing = true;
        m_messageBoxes.show(
            QStringLiteral("您的帐号") + m_settings.userName +
                QStringLiteral("从其它地方登录了，您将无法再使用高手跟踪功能，其它功能不受影响。"),
            QStringLiteral("提示信息"), MessageIcon::Information);
        m_refusing = false;
        refuse(TrackLoggedInElsewhere);
        break;
    case ptHeartbeat:
        AppendTrackLog(QStringLiteral("收到服务器返回的心跳包。"));
        markReceived();
        break;
    case ptMatchData:
        // The packet serves only as a sign of life; order records arrive as separate items.
        markReceived();
        break;
    default:
        break;
    }
}

void TrackConnection::refuse(quint8 status)
{
    // The status must change before the socket closes, because closing reports the unconnected
    // state and scheduleRetry would otherwise start a new pause.
    m_trackStatus = status;
    m_retryTimer.stop();
    m_pending.clear();
    closeSocket();
    Q_EMIT trackStatusChanged(status);
}

void TrackConnection::send(const QByteArray& packet)
{
    m_socket.write(packet);
}

void TrackConnection::AppendTrackLog(const QString& text)
{
    Q_EMIT trackLog(m_clock.now().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("->") + text);
}

void TrackConnection::markReceived()
{
    // Cut to 32 bits to match the unsigned difference taken at each heartbeat tick.
    m_lastTrackReceive = static_cast<quint32>(m_clock.tickMs());
}

} // namespace morlix
