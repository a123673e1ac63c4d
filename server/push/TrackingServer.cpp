#include "push/TrackingServer.h"

#include "common/GbkCodec.h"
#include "http/ApplicationEndpoints.h"
#include "http/PeerAddress.h"
#include "push/TrackRecords.h"
#include "store/AccountKeys.h"
#include "store/ConnectionRecovery.h"

#include <QTcpSocket>

namespace morlix::server {

namespace {

constexpr int sweepIntervalMs = 5000;

} // namespace

struct TrackingServer::Link
{
    QTcpSocket* socket = nullptr;
    // Bytes of a client packet not yet complete: never more than one packet's worth after a read.
    QByteArray pending;
    QString address;
    qint64 accountId = 0;
    int serverId = 0;
    qint64 lastHeardMs = 0;
    qint64 unparsedBytes = 0;
    bool closing = false;
};

TrackingServer::TrackingServer(QSqlDatabase db, const Clock& clock, Settings settings, QObject* parent)
    : QObject(parent), m_db(db), m_clock(clock), m_settings(std::move(settings)), m_accounts(db),
      m_sessions(db), m_sites(db), m_community(db), m_queries(db),
      m_acceptor([this](QTcpSocket* socket) { accept(socket); })
{
    m_sweep.setInterval(sweepIntervalMs);
    connect(&m_sweep, &QTimer::timeout, this, &TrackingServer::sweep);
}

TrackingServer::~TrackingServer()
{
    m_acceptor.close();
    for (const std::shared_ptr<Link>& link : std::as_const(m_links)) {
        link->socket->disconnect(this);
        link->socket->abort();
        link->socket->deleteLater();
    }
}

quint16 TrackingServer::listen(const QHostAddress& address, quint16 port)
{
    const quint16 listening = m_acceptor.listen(address, port);
    if (listening != 0)
        m_sweep.start();
    return listening;
}

void TrackingServer::accept(QTcpSocket* socket)
{
    if (m_links.size() >= m_settings.maxLinks) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // Pushes are small and should leave at once.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // What a client may send before it is read is bounded, whatever it sends.
    socket->setReadBufferSize(m_settings.maxUnparsedBytes);
    auto link = std::make_shared<Link>();
    link->socket = socket;
    link->address = peerAddressOf(*socket).toString();
    link->lastHeardMs = m_clock.tickMs();
    m_links.insert(socket, link);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (const auto found = m_links.constFind(socket); found != m_links.cend())
            read(**found);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            forget(socket);
    });
    send(*link, buildTrackPacket(ptConnected));
    // A TLS client may send its login together with the end of its handshake.
    if (!link->closing && socket->bytesAvailable() > 0)
        read(*link);
}

void TrackingServer::read(Link& link)
{
    const QByteArray bytes = link.socket->readAll();
    if (link.closing)
        return;
    // Keep the link alive while the handlers run: a handler may drop it.
    const std::shared_ptr<Link> keep = m_links.value(link.socket);
    link.pending += bytes;
    bool completed = false;
    qsizetype offset = 0;
    while (link.pending.size() - offset >= TrackHeaderSize) {
        const QByteArrayView header = QByteArrayView(link.pending).sliced(offset, TrackHeaderSize);
        if (!IsValidTrackHeader(header)) {
            // Garbage is read past a header's width at a time, as the client does.
            offset += TrackHeaderSize;
            continue;
        }
        const TrackHeader parsed = TrackHeader::fromBytes(header).value();
        // A client sends only its three packets, each with a request body; anything else is a broken
        // or hostile peer, and its length is not trusted.
        const bool clientPacket =
            parsed.Type == ptLogin || parsed.Type == ptHeartbeat || parsed.Type == ptRequestOrders;
        if (!clientPacket || parsed.Length != TrackRequestBodySize) {
            drop(link);
            return;
        }
        if (link.pending.size() - offset < TrackHeaderSize + TrackRequestBodySize)
            break;
        handle(link, parsed.Type,
               QByteArrayView(link.pending).sliced(offset + TrackHeaderSize, TrackRequestBodySize));
        offset += TrackHeaderSize + TrackRequestBodySize;
        completed = true;
        if (link.closing)
            return;
    }
    link.pending.remove(0, offset);
    link.unparsedBytes = completed ? 0 : link.unparsedBytes + bytes.size();
    if (link.unparsedBytes > m_settings.maxUnparsedBytes)
        drop(link);
}

void TrackingServer::drop(Link& link)
{
    link.closing = true;
    link.socket->abort();
}

void TrackingServer::handle(Link& link, quint8 type, QByteArrayView body)
{
    const Result<TrackRequestBody> request = decodeTrackRequestBody(body);
    if (!request)
        return;
    link.lastHeardMs = m_clock.tickMs();
    if (type == ptLogin) {
        login(link, *request);
    } else if (type == ptHeartbeat) {
        send(link, buildTrackPacket(ptHeartbeat));
    } else if (link.accountId != 0) {
        resend(link);
    }
}

void TrackingServer::login(Link& link, const TrackRequestBody& request)
{
    const std::optional<Account> account = findAccountByKey(m_accounts, request.UserId);
    const bool knownServer = request.ServerId == SiteStore::vipSiteId || m_sites.findById(request.ServerId);
    if (!account || !knownServer) {
        refuse(link, ptNotSubscriber);
        return;
    }
    // The key is no secret: only an account that signed in with its password, from this link's address,
    // may follow its experts (and push an older link of the same account out).
    const std::optional<Session> session = m_sessions.active(account->id, m_clock.now());
    if (!session || session->address != link.address) {
        link.closing = true;
        link.socket->disconnectFromHost();
        return;
    }
    // A disabled account is refused for good, as a blacklisted one: its client does not try again.
    if (account->blacklisted || account->disabled) {
        refuse(link, ptBlacklisted);
        return;
    }
    if (!account->tracking) {
        refuse(link, ptNotSubscriber);
        return;
    }
    if (QTcpSocket* older = m_byAccount.value(account->id); older && older != link.socket) {
        if (const std::shared_ptr<Link> previous = m_links.value(older)) {
            previous->accountId = 0;
            refuse(*previous, ptLoggedInElsewhere);
        }
    }
    // A link that signs in again under another account stops getting the first account's pushes.
    if (link.accountId != 0 && link.accountId != account->id &&
        m_byAccount.value(link.accountId) == link.socket)
        m_byAccount.remove(link.accountId);
    link.accountId = account->id;
    link.serverId = request.ServerId;
    m_byAccount.insert(account->id, link.socket);

    std::vector<TrackExpertEntry> entries;
    for (const qint64 expertId : m_community.followedExperts(account->id)) {
        const std::optional<Account> expert = m_accounts.findById(expertId);
        if (!expert)
            continue;
        TrackExpertEntry entry;
        entry.ServerId = serverIdOf(*expert);
        entry.ExpertId = accountKey(*expert);
        entry.ExpertName = toGbk(shownName(*expert)).replace('\r', ' ').replace('\n', ' ');
        entries.push_back(entry);
    }
    const Result<QByteArray> list = buildExpertListText(entries);
    send(link, buildTrackPacket(ptLoginOk, list ? *list : QByteArray()));
}

void TrackingServer::resend(Link& link)
{
    const QString day = m_settings.tradeDay ? m_settings.tradeDay() : QString();
    for (const qint64 expertId : m_community.followedExperts(link.accountId)) {
        const std::optional<Account> expert = m_accounts.findById(expertId);
        if (!expert)
            continue;
        const QList<OrderView> orders = m_queries.ordersOf(expertId, day);
        if (!orders.isEmpty())
            send(link, matchData(orders, *expert));
        if (link.closing)
            return;
    }
}

QByteArray TrackingServer::matchData(const QList<OrderView>& orders, const Account& expert) const
{
    const int serverId = serverIdOf(expert);
    const QDate today = m_clock.now().date();
    std::vector<TrackOrderRecord> records;
    records.reserve(static_cast<size_t>(orders.size()));
    for (const OrderView& order : orders)
        records.push_back(trackRecordOf(order, expert, serverId, today));
    return buildTrackMatchData(records);
}

bool TrackingServer::orderChanged(qint64 orderId)
{
    // Nobody signed in to push to: spare the order's lookups.
    if (m_byAccount.isEmpty())
        return true;
    // A lookup that found nothing may have met a broken connection: then the push is still owed.
    const auto nothingToPush = [this] { return !ConnectionRecovery::recovering(m_db); };
    const std::optional<OrderView> order = m_queries.order(orderId);
    if (!order || order->kind == 'd')
        return nothingToPush();
    const std::optional<Account> expert = m_accounts.findById(order->accountId);
    if (!expert || !expert->expert)
        return nothingToPush();
    const QList<qint64> followers = m_community.followersOf(expert->id);
    if (followers.isEmpty())
        return nothingToPush();
    QByteArray packet;
    for (const qint64 follower : followers) {
        QTcpSocket* socket = m_byAccount.value(follower);
        const std::shared_ptr<Link> link = socket ? m_links.value(socket) : nullptr;
        if (!link || link->closing)
            continue;
        if (packet.isEmpty())
            packet = matchData({*order}, *expert);
        send(*link, packet);
    }
    return true;
}

QSet<qint64> TrackingServer::signedInAccounts(int serverId) const
{
    QSet<qint64> accounts;
    for (const std::shared_ptr<Link>& link : m_links) {
        if (link->accountId != 0 && !link->closing && link->serverId == serverId)
            accounts.insert(link->accountId);
    }
    return accounts;
}

int TrackingServer::serverIdOf(const Account& expert) const
{
    if (const std::optional<int> site = m_queries.lastSite(expert.id))
        return *site;
    if (expert.vip)
        return SiteStore::vipSiteId;
    const QList<Site> sites = m_sites.sites();
    return sites.isEmpty() ? 1 : sites.first().id;
}

void TrackingServer::send(Link& link, const QByteArray& bytes)
{
    if (link.closing)
        return;
    if (link.socket->bytesToWrite() + bytes.size() > m_settings.maxPendingBytes) {
        drop(link);
        return;
    }
    link.socket->write(bytes);
    // Hand the push to the kernel now: left to the event loop, every one of thousands of links would
    // wait for a turn that polls them all, and then be served one event each.
    link.socket->flush();
}

void TrackingServer::refuse(Link& link, quint8 type)
{
    send(link, buildTrackPacket(type));
    if (link.closing)
        return;
    link.closing = true;
    link.socket->disconnectFromHost();
}

void TrackingServer::forget(QTcpSocket* socket)
{
    const std::shared_ptr<Link> link = m_links.take(socket);
    if (!link)
        return;
    link->closing = true;
    if (link->accountId != 0 && m_byAccount.value(link->accountId) == socket)
        m_byAccount.remove(link->accountId);
    socket->disconnect(this);
    socket->deleteLater();
}

void TrackingServer::sweep()
{
    const qint64 now = m_clock.tickMs();
    QList<QTcpSocket*> silent;
    for (const std::shared_ptr<Link>& link : std::as_const(m_links)) {
        if (now - link->lastHeardMs > m_settings.silenceLimitMs)
            silent.append(link->socket);
    }
    for (QTcpSocket* socket : silent) {
        socket->abort();
        forget(socket);
    }
    closeDisabledLinks();
}

// An operator disables an account from another process (the admin command), so the server looks
// for disabled accounts itself, at every sweep: one lookup of a short list through its own index.
void TrackingServer::closeDisabledLinks()
{
    if (m_byAccount.isEmpty())
        return;
    const Result<QList<qint64>> disabled = m_accounts.disabledIds();
    if (!disabled)
        return;
    for (const qint64 accountId : *disabled) {
        QTcpSocket* socket = m_byAccount.value(accountId);
        const std::shared_ptr<Link> link = socket ? m_links.value(socket) : nullptr;
        if (!link)
            continue;
        m_byAccount.remove(accountId);
        link->accountId = 0;
        refuse(*link, ptBlacklisted);
    }
}

} // namespace morlix::server
