#include "http/DownloadEndpoints.h"

#include "market/Market.h"
#include "site/CodeListWriter.h"
#include "site/ConfigIniWriter.h"
#include "store/CommunityQueries.h"
#include "store/SiteStore.h"

#include <QRegularExpression>

namespace morlix::server {

namespace {

// A name or IPv4 address, or a bracketed IPv6 address, with an optional port: nothing else may reach
// the addresses that config.ini hands out.
const QRegularExpression& hostPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9.-]{0,252})|\\[[0-9A-Fa-f:.]{2,45}\\])(?::[0-9]{1,5})?$"));
    return pattern;
}

constexpr int baseOnlineCount = 100;
constexpr int onlineWindowMinutes = 30;

} // namespace

DownloadEndpoints::DownloadEndpoints(QSqlDatabase db, Market& market, const Clock& clock, Setup setup)
    : m_db(std::move(db)), m_market(market), m_clock(clock), m_setup(std::move(setup)),
      m_notice(m_setup.noticePath)
{
}

QString DownloadEndpoints::hostOf(const QByteArray& hostHeader) const
{
    const QString host = QString::fromLatin1(hostHeader.trimmed());
    if (!host.isEmpty() && hostPattern().match(host).hasMatch())
        return host;
    return QStringLiteral("%1:%2").arg(m_setup.fallbackHost).arg(m_setup.httpPort);
}

QString DownloadEndpoints::baseUrl(const QByteArray& hostHeader) const
{
    return QStringLiteral("http://") + hostOf(hostHeader) + u'/';
}

QByteArray DownloadEndpoints::configIni(const QByteArray& hostHeader) const
{
    const QString host = hostOf(hostHeader);
    QString trackHost = host;
    if (const qsizetype colon = host.lastIndexOf(u':'); colon > host.lastIndexOf(u']'))
        trackHost = host.left(colon);
    ConfigIniInput input;
    input.baseUrl = baseUrl(hostHeader);
    input.trackHost = trackHost;
    input.trackPort = m_setup.trackPort;
    input.sites = SiteStore(m_db).sites();
    input.tokenKeys = m_setup.tokenKeys;
    input.signKey = m_setup.signKey;
    input.alwaysOpen = m_market.alwaysOpen();
    return writeConfigIni(input);
}

QByteArray DownloadEndpoints::codeList() const
{
    return writeCodeList(m_market.securities());
}

Result<QByteArray> DownloadEndpoints::notice(const QByteArray& hostHeader) const
{
    return m_notice.read(baseUrl(hostHeader) + ServedPaths::community() + u'/');
}

QByteArray DownloadEndpoints::onlineCount(int siteId) const
{
    QSet<qint64> online = m_setup.trackingAccounts ? m_setup.trackingAccounts(siteId) : QSet<qint64>();
    for (const qint64 account :
         CommunityQueries(m_db).recentSignIns(siteId, onlineWindowMinutes, m_clock.now()))
        online.insert(account);
    const qsizetype count = baseOnlineCount + online.size();
    return QByteArrayLiteral("MORLIX:") + QByteArray::number(count);
}

} // namespace morlix::server
