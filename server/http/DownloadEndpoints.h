#pragma once

#include "common/Clock.h"
#include "site/NoticeFile.h"
#include "store/CommunityQueries.h"

#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <functional>

namespace morlix::server {

class Market;

// The files the client fetches with plain GET requests.
class DownloadEndpoints
{
public:
    struct Setup
    {
        // This server's address as clients reach it ("http://host:port/"), whatever Host a request
        // names: addresses handed out never follow a request.
        QString publicUrl;
        // Every process of the contest (ServerOptions::processUrls); empty: this one alone.
        QStringList processUrls;
        quint16 trackPort = 0;
        bool trackTls = false;
        QString noticePath;
        std::array<QByteArray, 10> tokenKeys;
        QByteArray signKey;
        // Accounts on tracking links that named a site; they count as online.
        std::function<QSet<qint64>(int siteId)> trackingAccounts;
    };

    DownloadEndpoints(QSqlDatabase db, Market& market, const Clock& clock, Setup setup);

    QString baseUrl() const { return m_setup.publicUrl; }

    QByteArray configIni() const;
    QByteArray codeList() const;
    Result<QByteArray> notice() const;
    // "MORLIX:" and a count above 0, without a line end: accounts that signed in lately or hold a
    // tracking link, without counting one twice.
    QByteArray onlineCount(int siteId) const;

    void setPublicUrl(const QString& url) { m_setup.publicUrl = url; }

private:
    QSqlDatabase m_db;
    // Kept, so that its statement is prepared once rather than at every count.
    CommunityQueries m_queries;
    Market& m_market;
    const Clock& m_clock;
    Setup m_setup;
    NoticeFile m_notice;
};

} // namespace morlix::server
