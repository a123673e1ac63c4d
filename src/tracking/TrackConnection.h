#pragma once

#include "protocol/TrackStreamDecoder.h"
#include "service/TlsTrust.h"

#include <QObject>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <deque>

namespace morlix {

class Clock;
class IniFile;
class MessageBoxes;

// Where the tracking server listens: config.ini [track] "ip" and "port", and whether it speaks TLS
// ("TLS", 1; absent or 0 is a plain link).
struct TrackServerAddress
{
    QString host;
    QString port = QStringLiteral("8080");
    bool tls = false;
};
TrackServerAddress readTrackServerAddress(const IniFile& config);

// Why the tracking server refused the account; the refusal holds for the rest of the run.
enum TrackStatusValue : quint8 {
    TrackNormal = 0,
    TrackBlacklisted = 1,
    TrackNotSubscriber = 2,
    TrackLoggedInElsewhere = 3,
};

// The pauses between attempts to reach the tracking server: 1 s, then twice the last, at most 60 s;
// back to 1 s once the server has greeted the client.
class ReconnectBackoff
{
public:
    static constexpr int FirstPauseMs = 1000;
    static constexpr int LongestPauseMs = 60000;

    // The pause before the next attempt; each call doubles the one after.
    int nextPauseMs();
    void reset() { m_pauseMs = FirstPauseMs; }

private:
    int m_pauseMs = FirstPauseMs;
};

// The client side of the tracking link: connects, logs in when the server greets it, keeps the link
// alive with heartbeats, drops and re-opens it when the server falls silent, tries again on its own
// after a failed or dropped connection (pausing as ReconnectBackoff says), and stops for good when
// the server refuses the account. Over TLS the server's certificate is verified before anything is
// read or sent; a link that fails verification is dropped and tried again like a failed connection.
// The trading panel owns it; the tracking window receives its log
// lines, the expert list and the order records through the signals. Everything runs on the thread
// that owns it, driven by socket events and the heartbeat timer.
class TrackConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrackConnection)

public:
    // Packets and records acted on in one turn of the event loop; the rest wait for the next turn.
    static constexpr int ItemsPerTurn = 100;

    struct Settings
    {
        TrackServerAddress server;
        // The signed-in UserId as GBK bytes, and the id of the application server chosen at login.
        QByteArray userId;
        qint32 serverId = 0;
        // Named in the message shown when the account logs in elsewhere.
        QString userName;
        // A value of 0 or less leaves the timer off: no heartbeats and no automatic reconnects.
        int heartbeatIntervalMs = 60000;
        // Silence after which the link is dropped; a negative value drops it on every tick.
        int noHeartbeatTimeoutMs = 180000;
        // The authorities a TLS link is verified against, with the host name of server.host.
        TlsTrust trust;
    };

    TrackConnection(Settings settings, const Clock& clock, MessageBoxes& messageBoxes,
                    QObject* parent = nullptr);
    ~TrackConnection() override;

    // Connects. The heartbeat timer stays off until the first greeting arrives.
    void Start();
    // The tracking window's Refresh (WM_TRACK_REFRESH): asks for the order data again when logged in,
    // connects otherwise. Does nothing once the account was refused.
    void TrackRefresh();
    // One heartbeat tick; the timer calls it every heartbeatIntervalMs once enabled. Does nothing
    // while a refusal's message box is open.
    void TimerHeartBeatTimer();
    // The pause after a failed or dropped connection has passed: connect again.
    void RetryTimerTimer();
    // The pause before the next automatic attempt, or -1 when none is waiting.
    int retryPendingMs() const { return m_retryTimer.isActive() ? m_retryTimer.interval() : -1; }

    quint8 TrackStatus() const { return m_trackStatus; }
    bool heartbeatTimerEnabled() const { return m_timerHeartBeat.isActive(); }
    QAbstractSocket::SocketState socketState() const { return m_socket.state(); }

Q_SIGNALS:
    // WM_TRACK_STATE: true when the link stands, false when it closed.
    void trackStateChanged(bool connected);
    // One line for the log memo: "hh:nn:ss->" and the text.
    void trackLog(const QString& line);
    // The body of a login reply with a non-empty expert list.
    void expertListReceived(const QByteArray& expertListText);
    // Each whole order record pushed by the server.
    void orderRecordReceived(const morlix::TrackOrderRecord& record);
    // The account was refused: status is 1, 2 or 3.
    void trackStatusChanged(quint8 status);
    // The link is down and will be tried again on its own after `pauseMs`.
    void retryScheduled(int pauseMs);

private:
    void connectToServer();
    // The link can carry packets: connected, and over TLS verified and encrypted.
    void onLinkReady();
    void onSslErrors(const QList<QSslError>& errors);
    void scheduleRetry();
    void closeSocket();
    void onReadyRead();
    void handlePending();
    void onStateChanged(QAbstractSocket::SocketState state);
    void handlePacket(const TrackPacket& packet);
    void refuse(quint8 status);
    void send(const QByteArray& packet);
    void AppendTrackLog(const QString& text);
    void markReceived();

    const Settings m_settings;
    const Clock& m_clock;
    MessageBoxes& m_messageBoxes;
    QSslSocket m_socket;
    QTimer m_timerHeartBeat;
    QTimer m_retryTimer;
    ReconnectBackoff m_backoff;
    bool m_started = false;
    TrackStreamDecoder m_decoder;
    // Decoded packets and records not yet acted on, and whether a later turn of the event loop will.
    std::deque<TrackStreamItem> m_pending;
    bool m_handlingScheduled = false;
    quint32 m_lastTrackReceive = 0;
    quint8 m_trackStatus = TrackNormal;
    // A refusal's message box is open.
    bool m_refusing = false;
    // The current attempt failed on the server's certificate, which the log already says.
    bool m_certificateFailed = false;
};

} // namespace morlix
