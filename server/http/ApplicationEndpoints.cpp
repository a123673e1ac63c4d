/*
 * Answers the client's form requests: handle() checks the user id and the token, then passes the
 * request to login() or accountRequest(). Signing in verifies the password and records a session
 * with the account, the site and the peer's address; a later request finds the account from its
 * key and is served only if that session is active and both site and address match. The figures
 * come from Market, and this code wraps them, or a refusal text, in a reply. The field "userid" is
 * a user name in GBK when signing in and an account key otherwise.
 */
#include "http/ApplicationEndpoints.h"

#include "Contests.h"
#include "common/GbkCodec.h"
#include "http/ServedEndpoint.h"
#include "market/Market.h"
#include "ops/ServerMetrics.h"
#include "protocol/FormFields.h"
#include "protocol/ReplyEnvelope.h"
#include "protocol/UserInfoRecord.h"
#include "store/AccountRules.h"
#include "store/ConnectionRecovery.h"
#include "store/DatabaseFailure.h"
#include "store/SqlTransaction.h"

#include <QRegularExpression>

namespace morlix::server {

namespace {

const QByteArray loginEndpoint = QByteArrayLiteral("login.dll");

// Five seconds past 9:30 is "09305", and 14:07:42 is "140742"; "093005" does not match.
bool isTimeText(const QByteArray& text)
{
    // "hhnns": two-digit hours and minutes, then seconds without a leading zero.
    static const QRegularExpression pattern(
        QStringLiteral("^([01][0-9]|2[0-3])[0-5][0-9]([0-9]|[1-5][0-9])$"));
    return pattern.match(QString::fromLatin1(text)).hasMatch();
}

QString missingField(const char* name)
{
    return QStringLiteral("请求缺少参数“%1”。").arg(QString::fromLatin1(name));
}

} // namespace

QByteArray accountKey(const Account& account)
{
    return QByteArray::number(contestOf(account.vip).gameId) + 'X' + QByteArray::number(account.digitalId);
}

// The market and the clock are held by reference and must outlive this object; the stores are all
// given the same database connection.
ApplicationEndpoints::ApplicationEndpoints(QSqlDatabase db, Market& market, const Clock& clock,
                                           TokenKeyTable keys, SignInLimits signInLimits)
    : m_db(db), m_accounts(db), m_sessions(db), m_sites(db), m_market(market), m_clock(clock),
      m_keys(std::move(keys)), m_throttle(clock, signInLimits)
{
}

bool ApplicationEndpoints::isEndpoint(const QByteArray& name)
{
    return applicationEndpointOf(name) != ServedEndpoint::Other;
}

// login() relies on the check made here that "userid" is present, as it reads the field without
// testing it again. The token is checked before the endpoint is chosen, so signing in needs one
// too.
QByteArray ApplicationEndpoints::handle(const SiteRef& site, const QByteArray& endpoint,
                                        const QByteArray& body, const QByteArray& cookie,
                                        const QHostAddress& peer)
{
    const FormFields fields = FormFields::parse(body);
    const std::optional<QByteArray> userId = fields.value("userid");
    if (!userId || userId->isEmpty())
        return refusalReply(missingField("userid"));
    if (const QString refusal = checkToken(fields, cookie); !refusal.isEmpty())
        return refusalReply(refusal);
    if (endpoint == loginEndpoint)
        return login(site, fields, peer);
    return accountRequest(site, endpoint, fields, *userId, peer);
}

QString ApplicationEndpoints::checkToken(const FormFields& fields, const QByteArray& cookie) const
{
    const std::optional<QByteArray> time = fields.value("time");
    if (!time || !isTimeText(*time))
        return QStringLiteral("请求的时间参数无效。");
    const QByteArray token = cookie.trimmed();
    if (token.isEmpty())
        return QStringLiteral("请求缺少身份令牌，请使用客户端登录。");
    Result<QByteArray> text = DecryptToken(m_keys, token);
    // The decrypted text has to be the user id directly followed by the time: "7X12" and "09305"
    // make "7X1209305".
    if (!text || *text != fields.value("userid").value_or(QByteArray()) + *time)
        return QStringLiteral("身份令牌无效，请使用最新的客户端和配置文件。");
    return {};
}

QByteArray ApplicationEndpoints::login(const SiteRef& site, const FormFields& fields,
                                       const QHostAddress& peer)
{
    const QByteArray userName = *fields.value("userid");
    const std::optional<QByteArray> pass = fields.value("pass");
    if (!pass || pass->isEmpty())
        return refusalReply(missingField("pass"));
    const std::optional<QByteArray> webIdText = fields.value("webid");
    bool numeric = false;
    // An absent webid and one that is not a number both leave `numeric` false and get the same
    // refusal.
    const int webId = webIdText ? webIdText->toInt(&numeric) : 0;
    if (!numeric)
        return refusalReply(missingField("webid"));
    // Anything but exactly "1", a missing field included, means the free contest.
    const bool vipLogin = fields.value("vip").value_or(QByteArray()) == "1";
    if (vipLogin != site.vip)
        return refusalReply(site.vip ? QStringLiteral("有奖比赛请点击“登录有奖比赛”。")
                                     : QStringLiteral("有奖比赛请登录有奖比赛服务器。"));
    // The prize site serves every listed site; a listed site serves only itself.
    const bool listed = m_sites.findById(webId).has_value();
    // An id that was not found may just mean that the lookup failed, so a connection under
    // recovery is reported as such before the client is told to update its configuration.
    if (!listed && ConnectionRecovery::recovering(m_db))
        return refusalReply(databaseFailureText());
    if (!listed || (!site.vip && webId != site.id))
        return refusalReply(QStringLiteral("服务器编号%1不正确，请更新配置文件。").arg(webId));

    // A password that does not decrypt is refused before the throttle is asked and does not count
    // as a failed attempt.
    Result<QByteArray> password = DecryptToken(m_keys, *pass);
    if (!password)
        return refusalReply(QStringLiteral("密码格式不正确。"));
    const QString address = peer.toString();
    // Asked before the password is verified, so during the wait even the right one is refused. The
    // wait is rounded up to whole seconds: 1 ms is shown as 1 and 1500 ms as 2.
    if (const qint64 waitMs = m_throttle.waitMs(userName, address); waitMs > 0) {
        // Nothing is counted until setMetrics() has been called.
        if (m_metrics)
            m_metrics->signInFailed(SignInFailure::Throttled);
        return refusalReply(QStringLiteral("密码错误次数过多，请%1秒后再试。").arg((waitMs + 999) / 1000));
    }
    Result<Account> account = m_accounts.verify(fromGbk(userName), *password);
    if (!account) {
        // A database that cannot be reached says nothing of the password.
        if (account.error() != databaseFailureText()) {
            m_throttle.failed(userName, address);
            if (m_metrics)
                m_metrics->signInFailed(SignInFailure::Password);
        }
        return refusalReply(account.error());
    }
    m_throttle.succeeded(userName);
    // Said only to someone who knows the password, so that it tells nobody else which names exist.
    if (account->disabled)
        return refusalReply(disabledAccountText());
    if (account->vip != vipLogin)
        return refusalReply(vipLogin ? QStringLiteral("您尚未报名有奖比赛，请登录免费比赛。")
                                     : QStringLiteral("您参加的是有奖比赛，请点击“登录有奖比赛”。"));
    // Records the id of the site that took the request, not webId: on the prize site the two can
    // differ, and accountRequest() later compares the session with site.id and the peer's address.
    if (Status s = m_sessions.recordSignIn(account->id, site.id, m_clock.now(), address); !s)
        return refusalReply(QStringLiteral("登录失败，请稍后再试。"));

    const Contest& contest = contestOf(account->vip);
    LoginRecord reply;
    reply.digitalId = account->digitalId;
    reply.userName = account->name;
    reply.webId = webId;
    reply.groupId = account->teamId;
    reply.nickName = account->nickName;
    reply.serviceId = account->vip ? QStringLiteral("vip") : QStringLiteral("free");
    reply.currentGameId = contest.gameId;
    return successReply(writeLoginRecord(reply));
}

// Reverses accountKey(): "7X12" is read as game 7 and digital id 12. The game id has to be that of
// the account's own contest, or the key finds nothing. The digit limits keep the conversions from
// overflowing: nine digits fit an int, ten a qint64.
std::optional<Account> ApplicationEndpoints::accountOfKey(const QByteArray& key) const
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,9})X([0-9]{1,10})$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(key));
    if (!match.hasMatch())
        return std::nullopt;
    std::optional<Account> account = m_accounts.findByDigitalId(match.captured(2).toLongLong());
    if (!account || contestOf(account->vip).gameId != match.captured(1).toInt())
        return std::nullopt;
    return account;
}

QByteArray ApplicationEndpoints::accountRequest(const SiteRef& site, const QByteArray& endpoint,
                                                const FormFields& fields, const QByteArray& userId,
                                                const QHostAddress& peer)
{
    // On SQLite the lookups, the market's check for other writers and an order's writes are one
    // transaction: each transaction takes and drops the file's locks.
    const SqlReadScope reads(m_db, endpoint == "wt.dll");
    const std::optional<Account> account = accountOfKey(userId);
    // Without an account there is nothing to look up and the session stays empty; the checks below
    // report the missing account first.
    const std::optional<Session> session =
        account ? m_sessions.active(account->id, m_clock.now()) : std::optional<Session>();
    // A lookup that met a broken connection to the database found nothing, which says nothing of the
    // account or its sign-in.
    if ((!account || !session) && ConnectionRecovery::recovering(m_db))
        return refusalReply(databaseFailureText());
    if (!account)
        return refusalReply(QStringLiteral("账户不存在，请重新登录。"));
    if (!session)
        return refusalReply(QStringLiteral("登录已过期，请重新登录。"));
    // The account key is no secret: only the address that signed the account in may act for it.
    if (session->address != peer.toString())
        return refusalReply(QStringLiteral("您的帐号已在其它地方登录，请重新登录。"));
    if (account->disabled)
        return refusalReply(disabledAccountText());
    // The prize site has an id of its own, so this also keeps each contest on its own site.
    if (session->siteId != site.id)
        return refusalReply(QStringLiteral("请在登录时所选的服务器上操作。"));

    // The market calls leave their answer or error here, and the last line turns either into a
    // reply; userInfo() returns a finished reply of its own.
    Result<QByteArray> payload = QByteArray();
    if (endpoint == "userinfo.dll") {
        return userInfo(*account);
    } else if (endpoint == "money.dll") {
        payload = m_market.moneyReply(account->id);
    } else if (endpoint == "stocks.dll") {
        payload = m_market.stocksReply(account->id);
    } else if (endpoint == "wt.dll") {
        const QByteArray message = fields.value("msg").value_or(QByteArray());
        if (message.isEmpty())
            return refusalReply(missingField("msg"));
        payload = m_market.placeOrder(account->id, message);
    } else if (endpoint == "entrust.dll") {
        // A missing type becomes an empty array, which is refused like any value other than 0 or
        // 1.
        const QByteArray type = fields.value("type").value_or(QByteArray());
        if (type != "0" && type != "1")
            return refusalReply(QStringLiteral("委托列表类型应为0或1。"));
        payload = m_market.entrustReply(account->id, type);
    } else if (endpoint == "deal.dll") {
        payload = m_market.dealReply(account->id);
    } else {
        return refusalReply(QStringLiteral("未知的服务。"));
    }
    return payload ? successReply(*payload) : refusalReply(payload.error());
}

// Joins three parts in one reply: the contest's terms, the fund figures and the holdings rows. If
// either market call fails, its error is the whole reply, so the client does not get a partial
// profile.
QByteArray ApplicationEndpoints::userInfo(const Account& account)
{
    const Contest& contest = contestOf(account.vip);
    Result<QByteArray> funds = m_market.fundFigures(account.id);
    if (!funds)
        return refusalReply(funds.error());
    Result<QByteArray> holdings = m_market.holdingsRows(account.id);
    if (!holdings)
        return refusalReply(holdings.error());
    const ContestRecord contestRecord = {account.teamId, toGbk(contest.name),
                                         contest.permittedKinds.toLatin1(),
                                         QByteArray::number(contest.initialCapital, 'f', 2)};
    return successReply(writeProfileSegments(writeContestRecord(contestRecord), *funds, *holdings));
}

} // namespace morlix::server
