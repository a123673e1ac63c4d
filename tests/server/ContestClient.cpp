/*
 * Sends requests to a contest server over one libcurl handle, and builds and takes apart the texts
 * that go with them. get() and post() both end in perform(), which sets up the handle anew for
 * each transfer. loadKeys() has to succeed before request() or login(), since their tokens are
 * encrypted with the keys it fetches. buyMessage() asks the server for a price and restingBuy()
 * reworks the finished message, so the two must agree on the order of the fields.
 */
#include "ContestClient.h"

#include "common/GbkCodec.h"
#include "common/IniFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <cmath>

namespace morlix::test {

namespace {

size_t collect(char* data, size_t size, size_t count, void* target)
{
    // libcurl may deliver a reply in several pieces, none of them ending in a zero byte, so each
    // is appended by length.
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    // Any other count makes libcurl abort the transfer.
    return size * count;
}

} // namespace

QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const QByteArray& line : headers.split('\n')) {
        // A status line without a colon is passed over. Only the first colon splits, so a value
        // such as 10:20:30 stays whole, and trimmed() also drops the carriage return.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

ContestClient::ContestClient(QString baseUrl) : m_baseUrl(std::move(baseUrl)), m_curl(curl_easy_init()) {}

ContestClient::~ContestClient()
{
    curl_easy_cleanup(m_curl);
}

HttpReply ContestClient::perform(const QString& path, const QByteArray* body, const QByteArray& cookie)
{
    HttpReply reply;
    // Drops the options of the last transfer but keeps the open connections, so one can be used
    // again.
    curl_easy_reset(m_curl);
    // The two parts are joined as they are: the base address has to end in a slash for paths such
    // as config.ini.
    const QByteArray url = (m_baseUrl + path).toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_PROXY, "");
    // Matches every host, so a proxy set in the environment is not used.
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &collect);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 30L);
    // A 100-stock quote reply (about 18 KB) is taken in one read instead of two 16 KB ones, into a
    // buffer that does not grow on the way.
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, 65536L);
    reply.body.reserve(32 * 1024);
    // Plain HTTP on Linux: libcurl sends with MSG_NOSIGNAL, so it need not swap the SIGPIPE handler at
    // every transfer.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.constData());
    if (m_freshConnections) {
        curl_easy_setopt(m_curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(m_curl, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_slist* headers = nullptr;
    const QByteArray cookieHeader = QByteArrayLiteral("Cookie: ") + cookie;
    if (body) {
        curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body; it has to outlive curl_easy_perform().
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
        headers = curl_slist_append(headers, "Pragma: no-cache");
        headers = curl_slist_append(headers, "User-Agent: Mozilla/3.0 (compatible)");
        if (!cookie.isEmpty())
            headers = curl_slist_append(headers, cookieHeader.constData());
    } else if (!cookie.isEmpty()) {
        headers = curl_slist_append(headers, cookieHeader.constData());
    }
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(m_curl);
    // A transfer that breaks off midway leaves the status and the part of the body received so far
    // beside this error; with no response at all the status is 0.
    if (result != CURLE_OK)
        reply.transportError = QString::fromUtf8(curl_easy_strerror(result));
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    return reply;
}

HttpReply ContestClient::get(const QString& path, const QByteArray& cookie)
{
    return perform(path, nullptr, cookie);
}

HttpReply ContestClient::post(const QString& path, const QByteArray& body, const QByteArray& cookie)
{
    // A body that is empty still makes a POST; only a null pointer makes a GET.
    return perform(path, &body, cookie);
}

bool ContestClient::loadKeys()
{
    const HttpReply config = get(QStringLiteral("config.ini"));
    if (config.status != 200)
        return false;
    m_keys = TokenKeyTable::fromConfig(IniFile::fromBytes(config.body));
    return m_keys.isValid();
}

QByteArray ContestClient::token(const QByteArray& text) const
{
    Result<QByteArray> token = EncryptToken(m_keys, text);
    return token ? *token : QByteArray();
}

QByteArray ContestClient::timeText()
{
    const QTime now = QTime::currentTime();
    // 09:05:07 gives 09057 and 09:05:17 gives 090517.
    return now.toString(QStringLiteral("hhmm")).toLatin1() + QByteArray::number(now.second());
}

HttpReply ContestClient::request(const QString& sitePath, const QByteArray& endpoint,
                                 const QByteArray& userId, const QByteArray& fields)
{
    // One reading serves both the field and the token; two could fall on either side of a new
    // second.
    const QByteArray time = timeText();
    return post(sitePath + QStringLiteral("/dll/") + QString::fromLatin1(endpoint), fields + "&time=" + time,
                token(userId + time));
}

HttpReply ContestClient::login(const QString& sitePath, const QByteArray& name, const QByteArray& password,
                               int webId, bool vip)
{
    QByteArray fields = "userid=" + name + "&pass=" + token(password) + "&webid=" + QByteArray::number(webId);
    if (vip)
        fields += "&vip=1";
    return request(sitePath, "login.dll", name, fields);
}

QByteArray ContestClient::accountKeyOf(const QByteArray& loginPayload)
{
    const QJsonObject json = QJsonDocument::fromJson(fromGbk(loginPayload).toUtf8()).object();
    // currentGameId 3 and digitalid 12 give 3X12; a payload that is not a JSON object gives 0X0.
    return QByteArray::number(json.value(QStringLiteral("currentGameId")).toInt()) + 'X' +
           QByteArray::number(json.value(QStringLiteral("digitalid")).toInteger());
}

} // namespace morlix::test

namespace morlix::test {

QByteArray ContestClient::referencePrice(const QByteArray& quoteCode)
{
    const HttpReply reply = get(QStringLiteral("hq1/BinStock.dll?stock=") + QString::fromLatin1(quoteCode) +
                                QStringLiteral("&field=(zdf),zx,(rzd),bj1,sj1,cjl,cje,jkp,zsp"));
    const QList<QByteArray> fields = reply.body.split(';').value(0).split(',');
    const double last = fields.value(3).toDouble();
    const double previousClose = fields.value(10).toDouble();
    return QByteArray::number(last > 0 ? last : previousClose, 'f', 2);
}

QByteArray ContestClient::buyMessage(const QByteArray& code, const QString& name)
{
    // 600000 starts with 60 and goes to SH with quote code 1600000; 000001 starts with 00 and goes
    // to SZ with 0000001.
    const QByteArray market = code.left(2).toInt() >= 40 ? "SH" : "SZ";
    const QByteArray quoteCode = (market == "SH" ? "1" : "0") + code;
    return "r," + code + "," + toGbk(name) + "," + market + ",A," + referencePrice(quoteCode) + ",100";
}

QByteArray ContestClient::restingBuy(const QByteArray& buyMessage)
{
    QList<QByteArray> fields = buyMessage.split(',');
    // Rounded down to a whole hundredth: 10.33 gives 981.35, then 981, then 9.81.
    const double below = std::floor(fields.value(5).toDouble() * 95.0) / 100.0;
    fields[5] = QByteArray::number(below, 'f', 2);
    return fields.join(',');
}

QByteArray ContestClient::contractOf(const QByteArray& orderReply)
{
    const QByteArray text = orderReply.trimmed();
    qsizetype start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9')
        --start;
    // A reply that ends in ",12045" gives 12045; one that does not end in a digit gives an empty
    // text.
    return text.mid(start);
}

} // namespace morlix::test
