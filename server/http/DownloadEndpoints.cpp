/*
 * Builds the client's downloads on demand from the setup, the market and the database. Nothing
 * built here is kept between calls, so a public URL changed through setPublicUrl() shows in the
 * next configuration and notice.
 */
#include "http/DownloadEndpoints.h"

#include "market/Market.h"
#include "site/CodeListWriter.h"
#include "site/ConfigIniWriter.h"
#include "store/SiteStore.h"

#include <QUrl>

namespace morlix::server {

namespace {

constexpr int baseOnlineCount = 100;
constexpr int onlineWindowMinutes = 30;

} // namespace

// m_notice takes its path from m_setup, not from the moved-from parameter, so m_setup must stay
// declared before m_notice.
DownloadEndpoints::DownloadEndpoints(QSqlDatabase db, Market& market, const Clock& clock, Setup setup)
    : m_db(db), m_queries(db), m_market(market), m_clock(clock), m_setup(std::move(setup)),
      m_notice(m_setup.noticePath)
{
}

QByteArray DownloadEndpoints::configIni() const
{
    ConfigIniInput input;
    input.baseUrl = m_setup.publicUrl;
    input.processUrls = m_setup.processUrls;
    input.trackHost = QUrl(m_setup.publicUrl).host();
    input.trackPort = m_setup.trackPort;
    input.trackTls = m_setup.trackTls;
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

Result<QByteArray> DownloadEndpoints::notice() const
{
    return m_notice.read(m_setup.publicUrl + ServedPaths::community() + u'/');
}

QByteArray DownloadEndpoints::onlineCount(int siteId) const
{
    // The callback is optional, and calling an empty std::function would throw. The set merges
    // both sources: tracked accounts {1, 2, 3} and recent sign-ins {3, 4} make 4, and with the
    // base of 100 the reply is "MORLIX:104".
    QSet<qint64> online = m_setup.trackingAccounts ? m_setup.trackingAccounts(siteId) : QSet<qint64>();
    for (const qint64 account : m_queries.recentSignIns(siteId, onlineWindowMinutes, m_clock.now()))
        online.insert(account);
    const qsizetype count = baseOnlineCount + online.size();
    return QByteArrayLiteral("MORLIX:") + QByteArray::number(count);
}

} // namespace morlix::server
