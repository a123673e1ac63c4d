#pragma once

#include "common/Clock.h"
#include "site/NoticeFile.h"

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
        QString fallbackHost; // used when a request names no usable Host
        quint16 httpPort = 0;
        quint16 trackPort = 0;
        QString noticePath;
        std::array<QByteArray, 10> tokenKeys;
        QByteArray signKey;
        // Accounts on tracking links that named a site; they count as online.
        std::function<QSet<qint64>(int siteId)> trackingAccounts;
    };

    DownloadEndpoints(QSqlDatabase db, Market& market, const Clock& clock, Setup setup);

    // The address of this server as the asking client reaches it, from its Host header.
    QString baseUrl(const QByteArray& hostHeader) const;

    QByteArray configIni(const QByteArray& hostHeader) const;
    QByteArray codeList() const;
    Result<QByteArray> notice(const QByteArray& hostHeader) const;
    // "MORLIX:" and a count above 0, without a line end: accounts that signed in lately or hold a
    // tracking link, without counting one twice.
    QByteArray onlineCount(int siteId) const;

    void setHttpPort(quint16 port) { m_setup.httpPort = port; }

private:
    QString hostOf(const QByteArray& hostHeader) const;

    QSqlDatabase m_db;
    Market& m_market;
    const Clock& m_clock;
    Setup m_setup;
    NoticeFile m_notice;
};

} // namespace morlix::server
