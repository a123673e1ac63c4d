#pragma once

#include "protocol/TokenCipher.h"

#include <QByteArray>
#include <QString>

#include <curl/curl.h>

namespace morlix::test {

struct HttpReply
{
    long status = 0;
    QByteArray body;
    QString transportError;
    QByteArray headers; // the raw header lines of the reply

    // The value of the first header with this name (letter case aside), or empty.
    QByteArray header(const QByteArray& name) const;
};

// A blocking HTTP client over one libcurl handle, speaking like the contest client: HTTP/1.0 POST of
// form fields with "&time=hhnns" and a cookie that is only the token.
class ContestClient
{
public:
    explicit ContestClient(QString baseUrl);
    ~ContestClient();
    ContestClient(const ContestClient&) = delete;
    ContestClient& operator=(const ContestClient&) = delete;

    // The authority that https:// addresses are verified against (the system's when none is set).
    void setCaFile(const QString& caFile) { m_caFile = caFile.toUtf8(); }
    // A connection of its own for every request, as the client polls quotes; by default one is kept.
    void setFreshConnections(bool fresh) { m_freshConnections = fresh; }

    HttpReply get(const QString& path, const QByteArray& cookie = {});
    HttpReply post(const QString& path, const QByteArray& body, const QByteArray& cookie);

    // Reads the token keys from the served config.ini.
    bool loadKeys();
    const TokenKeyTable& keys() const { return m_keys; }

    // A request as the client sends it: `fields` + "&time=" + time text, cookie = token(userId + time).
    HttpReply request(const QString& sitePath, const QByteArray& endpoint, const QByteArray& userId,
                      const QByteArray& fields);
    // Signs in; on success returns the account key ("%dX%d"), otherwise the reply body.
    HttpReply login(const QString& sitePath, const QByteArray& name, const QByteArray& password, int webId,
                    bool vip);
    static QByteArray accountKeyOf(const QByteArray& loginPayload);
    // A price inside the day's limits for a seven-character quote code: the last price, or the
    // previous close before the first deal.
    QByteArray referencePrice(const QByteArray& quoteCode);
    // A buy order message of 100 shares at the reference price.
    QByteArray buyMessage(const QByteArray& code, const QString& name);
    // The buy message priced 5% below, within the daily limit: it rests instead of dealing, so that a
    // cancel of it is accepted.
    static QByteArray restingBuy(const QByteArray& buyMessage);
    // The contract number at the end of an accepted order's reply.
    static QByteArray contractOf(const QByteArray& orderReply);

    QByteArray token(const QByteArray& text) const;
    static QByteArray timeText();

private:
    HttpReply perform(const QString& path, const QByteArray* body, const QByteArray& cookie);

    QString m_baseUrl;
    QByteArray m_caFile;
    bool m_freshConnections = false;
    CURL* m_curl = nullptr;
    TokenKeyTable m_keys = TokenKeyTable::missing(QStringLiteral("not loaded"));
};

} // namespace morlix::test
