#pragma once

#include "http/HttpLimits.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"
#include "net/ConnectionAcceptor.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>

class QTcpSocket;

namespace morlix {
class Clock;
}

namespace morlix::server {

// The service's HTTP/1.x front: accepts connections, reads each request within the limits, hands
// complete requests to the handler and writes its replies. A request over a limit, malformed or of
// ambiguous length is answered with its 4xx status and the connection is closed; a client that sends
// too slowly, or stops reading its reply, is cut off at its deadline. Nothing blocks, so one client
// never holds up another. Requests on one connection are answered in turn; the next is read only
// when the previous reply has gone out.
class HttpListener final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpListener)

public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpListener(const Clock& clock, HttpLimits limits, Handler handler, QObject* parent = nullptr);
    ~HttpListener() override;

    // Before listen(): HTTPS only, with this configuration, within the limits' handshake bounds.
    void useTls(const QSslConfiguration& configuration);
    // For the connections from now on; open ones keep theirs.
    void setTlsConfiguration(const QSslConfiguration& configuration)
    {
        m_acceptor.setTlsConfiguration(configuration);
    }
    // The port listened on, 0 on failure.
    quint16 listen(const QHostAddress& address, quint16 port);
    // How often deadlines are checked (once a second by default).
    void setSweepIntervalMs(int ms) { m_sweep.setInterval(ms); }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }

private:
    struct Connection;

    void accept(QTcpSocket* socket);
    void pump(Connection& connection);
    // Serves the request at the front of the buffer when it is complete; false when there is none yet.
    bool serveNext(Connection& connection);
    void refuse(Connection& connection, int status, const QByteArray& reason);
    void written(Connection& connection);
    void forget(QTcpSocket* socket);
    void sweep();

    const Clock& m_clock;
    HttpLimits m_limits;
    Handler m_handler;
    QTimer m_sweep;
    QHash<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    ConnectionAcceptor m_acceptor;
};

} // namespace morlix::server
