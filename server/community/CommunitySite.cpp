/*
 * Answers requests for the community web pages by matching the path, gathering rows from the
 * stores and handing them to the page builders. Control enters through communityPage, which falls
 * back to sitePage; both return nothing when no page matches. A browser first passes loginBridge,
 * which checks a signed query and sets a session cookie. The account pages and the tracking page
 * then turn that cookie back into an account through viewer. The handlers share one database
 * connection, one clock and one registration quota.
 */
#include "community/CommunitySite.h"

#include "common/GbkCodec.h"
#include "community/CommunityPages.h"
#include "community/Html.h"
#include "market/MarketState.h"
#include "protocol/FormFields.h"
#include "protocol/WebSign.h"
#include "store/AccountKeys.h"
#include "store/AccountRules.h"
#include "store/DemoSeed.h"

#include <QCryptographicHash>
#include <QFile>

// The advert pictures are resources of this static library; they must be registered by hand.
static void registerAdvertPictures()
{
    // The macro declares a symbol at global scope, so this call has to stay in a function outside
    // every namespace. Without it the linker may drop the resource object from the static library,
    // and the ":/adverts/" paths would not open.
    Q_INIT_RESOURCE(adverts);
}

namespace morlix::server {

namespace {

const QByteArray targetKey = QByteArrayLiteral("targeturl=");

// Differences are gathered over the whole length instead of stopping at the first one, so the time
// taken does not tell how many leading bytes matched. Only a length mismatch returns early. Used
// for the login sign and the form token.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The form check of the signed-in browser: forms of other sites cannot know it.
QByteArray formToken(const QByteArray& cookie)
{
    // Derived from the cookie, so nothing has to be stored: the page shows the token and a later
    // POST with the same cookie computes it again. A new session changes the token and makes forms
    // opened earlier invalid. The 32 hex characters kept are the first 16 bytes of the digest.
    return QCryptographicHash::hash(cookie + ":form", QCryptographicHash::Sha256).toHex().left(32);
}

// The target goes into the Location header as it is, so callers pass either a fixed path or an
// address that isOwnAddress has accepted.
WebReply redirect(const QByteArray& target)
{
    WebReply reply = messagePage(
        302, QStringLiteral("正在转到目标页面"),
        QStringLiteral("<p><a href=\"%1\">继续</a></p>").arg(htmlEscape(QString::fromLatin1(target))));
    reply.headers.append({QByteArrayLiteral("Location"), target});
    return reply;
}

WebReply page(const QString& title, const QString& body)
{
    WebReply reply;
    reply.body = htmlPage(title, body);
    return reply;
}

} // namespace

// The market and the clock are kept as references and must outlive this object. The stores receive
// copies of the database handle, which all refer to the same connection. The quota window is one
// hour in milliseconds, 3600 * 1000.
CommunitySite::CommunitySite(QSqlDatabase db, Market& market, const Clock& clock, QByteArray signSecret,
                             BaseUrl baseUrl)
    : m_db(db), m_market(market), m_clock(clock), m_signSecret(std::move(signSecret)),
      m_baseUrl(std::move(baseUrl)), m_accounts(db),
      m_registrations(clock, registrationsPerAddressHour, qint64{3600} * 1000), m_community(db), m_queries(db)
{
    registerAdvertPictures();
}

std::optional<WebReply> CommunitySite::communityPage(const WebRequest& request)
{
    // The order matters. The first three pages may receive a POST, so they are matched before the
    // check that answers 405; everything below it is reached by other requests only. An unknown
    // path sent as POST therefore also gets 405 instead of "no page".
    const QString path = request.path.join(u'/');
    if (path == QStringLiteral("api/loginCheck.php"))
        return loginBridge(request);
    if (path == QStringLiteral("user/userTrack.php"))
        return trackPage(request);
    if (path == QStringLiteral("register.html"))
        return registerPage(request);
    if (request.post)
        return messagePage(405, QStringLiteral("请求方式不正确"),
                           QStringLiteral("此页面只能用GET方式打开。"));
    if (path == QStringLiteral("news.html"))
        return newsPage();
    if (path == QStringLiteral("ad.txt"))
        return advertList();
    // Needs exactly two segments, such as "ad/x.jpg". A name that is not in the list ends the
    // search here with nothing; the fixed pages are not tried for it.
    if (request.path.size() == 2 && request.path[0] == QStringLiteral("ad"))
        return advertPicture(request.path[1]);
    if (std::optional<StaticPage> fixed = staticPage(path))
        return page(fixed->title, fixed->body);
    // The pages of the sites' folders answer under the community root too, where the site's
    // navigation points.
    return sitePage(request);
}

std::optional<WebReply> CommunitySite::sitePage(const WebRequest& request)
{
    const QString path = request.path.join(u'/');
    // The three account pages share their sign-in and access checks, so the path is passed on and
    // accountPage picks the body by it.
    if (path == QStringLiteral("user/home.html") || path == QStringLiteral("user/report.html") ||
        path == QStringLiteral("user/history.html"))
        return accountPage(request, path);
    if (path == QStringLiteral("rank.html"))
        return rankPage(request);
    if (path == QStringLiteral("experts.html"))
        return expertsPage();
    if (path == QStringLiteral("hot.html"))
        return hotPage();
    return std::nullopt;
}

WebReply CommunitySite::loginBridge(const WebRequest& request)
{
    // The target is cut off before the query is parsed because it may hold its own '&' and '='.
    // For "uid=7&sign=ab&targeturl=/rank.html?group=2&x=1" the head becomes "uid=7&sign=ab" and
    // the target "/rank.html?group=2&x=1". Everything after the key belongs to the target, so the
    // other fields must come before it. The target is not percent-decoded.
    QByteArray head = request.query;
    QByteArray target;
    if (head.startsWith(targetKey)) {
        target = head.mid(targetKey.size());
        head.clear();
    } else if (const qsizetype at = head.indexOf('&' + targetKey); at >= 0) {
        // The extra 1 skips the '&' found in front of the key.
        target = head.mid(at + 1 + targetKey.size());
        head.truncate(at);
    }
    const FormFields fields = FormFields::parse(head);
    const QByteArray uid = fields.value("uid").value_or(QByteArray());
    const QString userName = fromGbk(fields.value("username").value_or(QByteArray()));
    const QByteArray sign = fields.value("sign").value_or(QByteArray());
    const QString refused = QStringLiteral("登录验证失败");

    const std::optional<Account> account = findAccountByKey(m_accounts, uid);
    if (!account || account->name != userName)
        return messagePage(403, refused, QStringLiteral("帐户信息不正确，请从客户端重新打开此页面。"));
    if (account->disabled)
        return messagePage(403, refused, disabledAccountText());
    const QDate today = m_clock.now().date();
    // A sign holds for one calendar day of the server's clock. Yesterday's sign is recognised only
    // to give a clearer message and is still refused, so one made just before midnight stops
    // working at midnight.
    if (!sameBytes(sign, MakeSign(uid, today, m_signSecret))) {
        if (sameBytes(sign, MakeSign(uid, today.addDays(-1), m_signSecret)))
            return messagePage(403, refused, QStringLiteral("登录验证已过期，请从客户端重新打开此页面。"));
        return messagePage(403, refused, QStringLiteral("校验值不正确，请使用最新的客户端和配置文件。"));
    }
    Result<QByteArray> token = m_community.openWebSession(account->id, m_clock.now());
    if (!token)
        return messagePage(500, refused, QStringLiteral("服务器繁忙，请稍后再试。"));

    WebReply reply;
    if (target.isEmpty()) {
        reply = redirect(QByteArrayLiteral("/community/"));
    } else if (isOwnAddress(target)) {
        reply = redirect(target);
    } else {
        reply = messagePage(200, QStringLiteral("登录成功"),
                            QStringLiteral("您已登录。目标地址不属于本站，没有转到该地址。"));
    }
    // Added after the branches so that all three replies sign the browser in, even when the target
    // was not followed. With no expiry given, the browser keeps the cookie for its own session.
    // SameSite=Lax still sends it when a link from elsewhere opens a page, but not with POSTs from
    // other sites.
    reply.headers.append({QByteArrayLiteral("Set-Cookie"),
                          QByteArray(cookieName) + '=' + *token + "; Path=/; HttpOnly; SameSite=Lax"});
    return reply;
}

bool CommunitySite::isOwnAddress(const QByteArray& target) const
{
    // Control characters could break the Location header, and browsers read a backslash as a
    // slash, so "/\host" would act like "//host". The casts matter where char is signed: bytes
    // from 128 up would otherwise be negative.
    for (const char c : target) {
        if (static_cast<unsigned char>(c) <= 32 || c == '\\' || static_cast<unsigned char>(c) >= 127)
            return false;
    }
    // A single leading slash is a path on this server, while "//host/x" names another host under
    // the current scheme. Other targets must begin with the public address.
    if (target.startsWith('/'))
        return !target.startsWith("//");
    return target.startsWith(m_baseUrl().toLatin1());
}

QByteArray CommunitySite::cookieValue(const WebRequest& request) const
{
    const QByteArray prefix = QByteArray(cookieName) + '=';
    // The prefix includes '=', so a cookie whose name merely starts with the same letters does not
    // match. The first match wins; no match gives an empty value.
    for (const QByteArray& part : request.cookie.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.startsWith(prefix))
            return item.mid(prefix.size());
    }
    return {};
}

std::optional<Account> CommunitySite::viewer(const WebRequest& request) const
{
    const std::optional<qint64> id = m_community.webSessionAccount(cookieValue(request), m_clock.now());
    std::optional<Account> account = id ? m_accounts.findById(*id) : std::nullopt;
    // A browser signed in before the account was disabled is signed in no longer.
    if (account && account->disabled)
        return std::nullopt;
    return account;
}

QString CommunitySite::tradeDay() const
{
    return dayText(tradingDayAt(m_clock.now()));
}

WebReply CommunitySite::trackPage(const WebRequest& request)
{
    const std::optional<Account> me = viewer(request);
    if (!me)
        return signInNeeded();
    const QByteArray form = formToken(cookieValue(request));
    QString notice;
    if (request.post) {
        const FormFields fields = FormFields::parse(request.body);
        // Checked before anything from the form is used, so a POST without the right token changes
        // nothing.
        if (!sameBytes(fields.value("form").value_or(QByteArray()), form))
            return messagePage(403, QStringLiteral("操作失败"),
                               QStringLiteral("表单已失效，请重新打开此页面。"));
        const std::optional<Account> expert =
            findAccountByKey(m_accounts, fields.value("expert").value_or(QByteArray()));
        const QByteArray action = fields.value("action").value_or(QByteArray());
        // The account must exist and be an expert, and the action must be one of the two known
        // words. The code below relies on this, treating whatever is not "follow" as "unfollow".
        if (!expert || !expert->expert || (action != "follow" && action != "unfollow"))
            return messagePage(400, QStringLiteral("操作失败"), QStringLiteral("没有这位高手。"));
        const Status done = action == "follow" ? m_community.follow(me->id, expert->id)
                                               : m_community.unfollow(me->id, expert->id);
        if (!done)
            return messagePage(500, QStringLiteral("操作失败"), QStringLiteral("服务器繁忙，请稍后再试。"));
        notice = action == "follow" ? QStringLiteral("已订制追踪%1。").arg(shownName(*expert))
                                    : QStringLiteral("已取消追踪%1。").arg(shownName(*expert));
    }
    // Read after the change, so the page already shows its result.
    const QList<qint64> followed = m_community.followedExperts(me->id);
    return page(QStringLiteral("订制高手追踪"),
                trackPageBody(*me, m_accounts.experts(), followed, QString::fromLatin1(form), notice));
}

WebReply CommunitySite::registerPage(const WebRequest& request)
{
    const QString title = QStringLiteral("免费注册");
    if (!request.post)
        return page(title, registerForm(QString()));
    // The quota is charged before the form is checked, so attempts with mismatched passwords or a
    // rejected name count too. Opening the empty form costs nothing.
    if (!m_registrations.take(request.peer))
        return messagePage(429, title, QStringLiteral("本地址注册次数过多，请一小时后再试。"));
    const FormFields fields = FormFields::parse(request.body);
    const QString name = fromGbk(fields.value("name").value_or(QByteArray())).trimmed();
    // Unlike the names, the password is neither decoded nor trimmed: its bytes go to addAccount as
    // sent.
    const QByteArray password = fields.value("password").value_or(QByteArray());
    const QString nick = fromGbk(fields.value("nick").value_or(QByteArray())).trimmed();
    if (password != fields.value("password2").value_or(QByteArray()))
        return page(title, registerForm(QStringLiteral("两次输入的密码不一致。")));
    if (Status s = addAccount(m_db, m_market, name, password, false, nick); !s)
        return page(title, registerForm(s.error()));
    return page(QStringLiteral("注册成功"),
                QStringLiteral("<p>帐户 <b>%1</b> 已开通，参加免费比赛。请在客户端用它登录免费比赛。</p>")
                    .arg(htmlEscape(name)));
}

WebReply CommunitySite::accountPage(const WebRequest& request, const QString& page)
{
    const std::optional<Account> me = viewer(request);
    if (!me)
        return signInNeeded();
    const QByteArray key = FormFields::parse(request.query).value("userid").value_or(QByteArray());
    // A missing or empty userid means the viewer's own page.
    std::optional<Account> shown = key.isEmpty() ? me : findAccountByKey(m_accounts, key);
    if (!shown)
        return messagePage(404, QStringLiteral("没有这个用户"), QStringLiteral("没有找到这个用户。"));
    // Figures of other accounts are shown only for experts; the check compares ids, so a viewer
    // may also name their own key.
    if (shown->id != me->id && !shown->expert)
        return messagePage(403, QStringLiteral("资料不公开"), QStringLiteral("只能查看自己和高手的资料。"));
    const std::optional<ReportView> figures = m_queries.report(shown->id);
    WebReply reply;
    if (page == QStringLiteral("user/history.html"))
        reply.body = historyPage(*shown, m_queries.deals(shown->id, 200));
    else if (page == QStringLiteral("user/report.html"))
        reply.body =
            reportPage(*shown, figures, closingAssetsOf(m_db, shown->id).value_or(QList<ClosingAssets>()));
    else
        reply.body = homePage(*shown, figures);
    return reply;
}

WebReply CommunitySite::rankPage(const WebRequest& request)
{
    // Text that is not a number becomes group 0, the same as a missing field.
    const int group = FormFields::parse(request.query).value("group").value_or(QByteArray("0")).toInt();
    WebReply reply;
    reply.body = rankingPage(group, m_queries.rankings(qMax(group, 0), 100));
    return reply;
}

WebReply CommunitySite::expertsPage()
{
    WebReply reply;
    reply.body = expertOrdersPage(m_accounts.experts(), m_queries.expertOrders(tradeDay(), 200));
    return reply;
}

WebReply CommunitySite::hotPage()
{
    WebReply reply;
    reply.body = hotStocksPage(m_queries.hotStocks(20));
    return reply;
}

WebReply CommunitySite::newsPage()
{
    WebReply reply;
    // Uses the same queries as the hot, ranking and expert pages with shorter limits: 5 stocks, 3
    // leaders of group 0 and 5 orders.
    reply.body = newsPageBody(m_clock.now(), m_queries.hotStocks(5), m_queries.rankings(0, 3),
                              m_accounts.experts(), m_queries.expertOrders(tradeDay(), 5));
    return reply;
}

WebReply CommunitySite::advertList()
{
    WebReply reply;
    reply.mimeType = QByteArrayLiteral("application/json");
    // The address is asked for on each request, so the links follow its current value.
    reply.body = advertJson(m_baseUrl());
    return reply;
}

std::optional<WebReply> CommunitySite::advertPicture(const QString& name)
{
    // Only listed names reach the resource path, so the request cannot choose another resource.
    if (!advertPictureNames().contains(name))
        return std::nullopt;
    QFile file(QStringLiteral(":/adverts/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    WebReply reply;
    reply.mimeType = QByteArrayLiteral("image/jpeg");
    reply.body = file.readAll();
    return reply;
}

} // namespace morlix::server
