/*
 * Visits the server's web pages over HTTP, both as the desktop client opens them and as a browser
 * goes on from there. An account key from the contest login is signed with the day's date and sent
 * to the bridge, which answers with a cookie that the account pages then ask for. The secret and
 * the base addresses come from the config.ini the server itself hands out, so the expectations
 * follow its configuration. Page bodies are GBK and are decoded before Chinese text is looked for
 * in them.
 */
#include "ServerFixture.h"

#include "common/GbkCodec.h"
#include "common/IniFile.h"
#include "mainwindow/WebLinks.h"
#include "protocol/WebSign.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace morlix::test {
namespace {

class CommunitySiteTest : public SharedServerTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the lines below already use client().
        SharedServerTest::SetUp();
        const IniFile config = IniFile::fromBytes(client().get(QStringLiteral("config.ini")).body);
        m_secret = config.readBytes(QStringLiteral("community"), QStringLiteral("SignKey"), {});
        m_community = config.readString(QStringLiteral("URL"), QStringLiteral("community"), {});
        m_adList = config.readString(QStringLiteral("URL"), QStringLiteral("ad"), {});
    }

    // Turns an absolute address into the path that client().get() takes. Only the length of the
    // base address is used: if that is 22 characters, the first 22 are cut whatever they hold. The
    // address must therefore begin with the base, which some callers assert first.
    QString local(const QString& address) { return address.mid(server().baseUrl().size()); }

    // The bridge address as the client builds it.
    QString bridge(const QByteArray& uid, const QByteArray& userName, const QByteArray& sign,
                   const QString& target)
    {
        // All three values go into one arg() call because an encoded name may itself hold
        // something like "%3C", whose "%3" a chain of arg() calls would take for a placeholder.
        // The target is appended afterwards, so percent signs in it stay untouched, and it is not
        // encoded.
        return local(m_community) +
               QStringLiteral("api/loginCheck.php?uid=%1&username=%2&sign=%3&targeturl=")
                   .arg(QString::fromLatin1(uid), QString::fromLatin1(UrlEncode(userName)),
                        QString::fromLatin1(sign)) +
               target;
    }

    // The sign covers the account key and the date but not the user name, which the mismatch test
    // relies on when it pairs a valid sign with another name.
    QByteArray todaySign(const QByteArray& uid) { return MakeSign(uid, QDate::currentDate(), m_secret); }

    // Signs the browser in through the bridge and returns its cookie.
    QByteArray browserCookie(const QByteArray& name)
    {
        const QByteArray key = signIn(QStringLiteral("site1"), name, 1);
        const HttpReply reply = client().get(bridge(key, name, todaySign(key), QString()));
        // Keeps the name=value part and drops attributes such as HttpOnly, which a browser does
        // not send back. If the bridge refuses, the result is empty and the pages visited with it
        // answer as to a stranger.
        return reply.header("Set-Cookie").split(';').value(0);
    }

    QByteArray m_secret;
    QString m_community;
    QString m_adList;
};

TEST_F(CommunitySiteTest, BridgeSignsInAndForwardsOnlyToThisSite)
{
    ASSERT_EQ(m_secret.size(), 32);
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    const QString home =
        server().baseUrl() + QStringLiteral("site1/user/home.html?userid=") + QString::fromLatin1(key);

    // Asked without a cookie first, so that the 200 further down can be put down to the cookie.
    EXPECT_EQ(client().get(local(home)).status, 403);
    const HttpReply good = client().get(bridge(key, "demo", todaySign(key), home));
    EXPECT_EQ(good.status, 302);
    EXPECT_EQ(good.header("Location"), home.toLatin1());
    const QByteArray cookie = good.header("Set-Cookie").split(';').value(0);
    ASSERT_TRUE(cookie.startsWith("morlix_site="));
    EXPECT_TRUE(good.header("Set-Cookie").contains("HttpOnly"));
    const HttpReply page = client().get(local(home), cookie);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(fromGbk(page.body).contains(QStringLiteral("演示用户")));

    // Another host, an address without a scheme, which browsers also take to another host, and
    // this machine under a different port. The sign is good in each case, so the bridge answers
    // 200, but it must send no Location.
    for (const QString& foreign :
         {QStringLiteral("http://evil.example/x"), QStringLiteral("//evil.example/x"),
          QStringLiteral("http://127.0.0.1:1/site1/")}) {
        const HttpReply away = client().get(bridge(key, "demo", todaySign(key), foreign));
        EXPECT_EQ(away.status, 200) << foreign.toStdString();
        EXPECT_TRUE(away.header("Location").isEmpty()) << foreign.toStdString();
    }
}

TEST_F(CommunitySiteTest, EveryWebCommandOfTheMainWindowOpensItsPage)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    const IniFile config = IniFile::fromBytes(client().get(QStringLiteral("config.ini")).body);
    const WebLinkContext context{
        config.sectionValues(QStringLiteral("URL")),
        config.readString(QStringLiteral("server"), QStringLiteral("ip1"), {}),
        0,
        {m_community, QString::fromLatin1(key), QStringLiteral("demo"), m_secret, QDate::currentDate()}};
    // A bridged command's address leads to the bridge, which redirects to the real page; the
    // others open their page directly.
    const struct
    {
        WebCommand command;
        bool bridged;
    } commands[] = {
        {WebCommand::Yjbg, true},         {WebCommand::Homepage, true},   {WebCommand::History, true},
        {WebCommand::Subscription, true}, {WebCommand::Sms, true},        {WebCommand::Ranking, true},
        {WebCommand::ExpertTrades, true}, {WebCommand::HotStocks, true},  {WebCommand::VipSite, false},
        {WebCommand::FreeSite, false},    {WebCommand::FreeGroup, false}, {WebCommand::Help, false},
        {WebCommand::Website, false},
    };
    for (const auto& c : commands) {
        const int command = static_cast<int>(c.command);
        const QString address = CommandAddress(c.command, context);
        // Checked before local() cuts the address, as a foreign one would be cut into a
        // meaningless path.
        ASSERT_TRUE(address.startsWith(server().baseUrl())) << command << " " << address.toStdString();
        HttpReply page = client().get(local(address));
        if (c.bridged) {
            ASSERT_EQ(page.status, 302) << command << " " << fromGbk(page.body).toStdString();
            const QByteArray cookie = page.header("Set-Cookie").split(';').value(0);
            // The redirect is followed by hand, carrying the cookie the bridge has just set, as a
            // browser would.
            page = client().get(local(QString::fromLatin1(page.header("Location"))), cookie);
        }
        EXPECT_EQ(page.status, 200) << command << " " << address.toStdString();
    }
    EXPECT_EQ(client().get(local(CommunityPage(m_community, AccountOpeningPagePath))).status, 200);
}

TEST_F(CommunitySiteTest, BridgeRefusesForgedStaleAndMismatchedSigns)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    // Each case departs from a good request in one respect. Yesterday's sign made with the right
    // secret has a message of its own, so the server tells an outdated sign from a wrong one.
    const struct
    {
        const char* what;
        QByteArray userName;
        QByteArray sign;
        QString text;
    } cases[] = {
        {"forged", "demo", "1234567890123456", QStringLiteral("校验值不正确")},
        {"stale", "demo", MakeSign(key, QDate::currentDate().addDays(-1), m_secret),
         QStringLiteral("已过期")},
        {"other secret", "demo", MakeSign(key, QDate::currentDate(), "guess"),
         QStringLiteral("校验值不正确")},
        {"other user", "vipdemo", todaySign(key), QStringLiteral("帐户信息不正确")},
    };
    for (const auto& c : cases) {
        const HttpReply reply = client().get(bridge(key, c.userName, c.sign, QStringLiteral("/community/")));
        EXPECT_EQ(reply.status, 403) << c.what;
        // A refusal must not sign the browser in along the way.
        EXPECT_TRUE(reply.header("Set-Cookie").isEmpty()) << c.what;
        EXPECT_TRUE(fromGbk(reply.body).contains(c.text)) << c.what;
    }
}

TEST_F(CommunitySiteTest, AccountPagesShowOwnAndExpertsDataOnly)
{
    const QByteArray cookie = browserCookie("demo");
    // Signed in on another site than the pages are asked from; the expert's pages must open under
    // site1 all the same.
    const QByteArray expertKey = signIn(QStringLiteral("site2"), "expert", 2);
    const QByteArray vipKey = signIn(QStringLiteral("vip"), "vipdemo", 1, true);
    for (const char* page : {"home", "report", "history"}) {
        const QString path = QStringLiteral("site1/user/%1.html?userid=").arg(QString::fromLatin1(page));
        EXPECT_EQ(client().get(path + QString::fromLatin1(expertKey), cookie).status, 200) << page;
        // An existing account that is closed to the viewer gives 403, while an id that fits no
        // account gives 404.
        EXPECT_EQ(client().get(path + QString::fromLatin1(vipKey), cookie).status, 403) << page;
        EXPECT_EQ(client().get(path + QStringLiteral("101X1"), cookie).status, 404) << page;
    }
    // A cookie with the right name but an invented value counts as not signed in.
    EXPECT_EQ(client().get(QStringLiteral("site1/user/home.html"), "morlix_site=forged").status, 403);
}

TEST_F(CommunitySiteTest, SubscriptionPageFollowsAndUnfollowsWithItsFormCheck)
{
    const QByteArray cookie = browserCookie("demo");
    const HttpReply page = client().get(QStringLiteral("community/user/userTrack.php"), cookie);
    ASSERT_EQ(page.status, 200);
    const QString html = fromGbk(page.body);
    EXPECT_TRUE(html.contains(QStringLiteral("量化高手")));
    // The page carries a value that each post must send back. If the pattern does not match,
    // captured(1) is empty and the assertion below stops the test before it posts.
    const QString form =
        QRegularExpression(QStringLiteral("name=\"form\" value=\"([0-9a-f]+)\"")).match(html).captured(1);
    ASSERT_FALSE(form.isEmpty());
    const QByteArray expertKey = signIn(QStringLiteral("site1"), "expert", 1);

    const QByteArray unfollow = "expert=" + expertKey + "&action=unfollow&form=" + form.toLatin1();
    const HttpReply done = client().post(QStringLiteral("community/user/userTrack.php"), unfollow, cookie);
    EXPECT_EQ(done.status, 200);
    EXPECT_TRUE(fromGbk(done.body).contains(QStringLiteral("已取消追踪")));
    // Uses the same form value a second time: it stays good after the first post, so one loaded
    // page can serve several changes.
    const HttpReply again =
        client().post(QStringLiteral("community/user/userTrack.php"),
                      "expert=" + expertKey + "&action=follow&form=" + form.toLatin1(), cookie);
    EXPECT_TRUE(fromGbk(again.body).contains(QStringLiteral("已订制追踪")));

    // A valid cookie alone does not allow a change; with the wrong form value the post is refused.
    EXPECT_EQ(client()
                  .post(QStringLiteral("community/user/userTrack.php"),
                        "expert=" + expertKey + "&action=unfollow&form=0123", cookie)
                  .status,
              403);
    // Without a cookie even reading the page is refused.
    EXPECT_EQ(client().get(QStringLiteral("community/user/userTrack.php")).status, 403);
}

TEST_F(CommunitySiteTest, RegistrationOpensARealAccountAndPagesEscapeItsTexts)
{
    const QString path = QStringLiteral("community/register.html");
    // The nick decodes to "<b>bold</b>", markup that a page would render as bold if it printed the
    // text as it stands.
    const HttpReply made =
        client().post(path, "name=webuser&nick=%3Cb%3Ebold%3C%2Fb%3E&password=secret1&password2=secret1", {});
    EXPECT_EQ(made.status, 200);
    EXPECT_TRUE(fromGbk(made.body).contains(QStringLiteral("注册成功")));
    // The new account must work in the contest login as well, not just on the web pages.
    EXPECT_TRUE(
        client().login(QStringLiteral("site1"), "webuser", "secret1", 1, false).body.startsWith("0:"));

    const QString rank = fromGbk(client().get(QStringLiteral("site1/rank.html?group=0")).body);
    // Both forms are checked: the escaped one shows that the nick is really listed, without which
    // the absence of the raw one would prove nothing.
    EXPECT_TRUE(rank.contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")));
    EXPECT_FALSE(rank.contains(QStringLiteral("<b>bold")));

    // In turn a name already taken by the registration above, a name with a space, since "+"
    // decodes to one in a form body, and two passwords that differ.
    const struct
    {
        QByteArray body;
    } refused[] = {{"name=webuser&password=other1&password2=other1"},
                   {"name=web+user&password=secret1&password2=secret1"},
                   {"name=another&password=secret1&password2=secret2"}};
    for (const auto& r : refused) {
        const HttpReply reply = client().post(path, r.body, {});
        EXPECT_FALSE(fromGbk(reply.body).contains(QStringLiteral("注册成功"))) << r.body.toStdString();
    }
}

TEST_F(CommunitySiteTest, EveryLinkOfTheConfigurationOpensAPage)
{
    const IniFile config = IniFile::fromBytes(client().get(QStringLiteral("config.ini")).body);
    // These keys hold absolute addresses on this server, so local() can cut them; the three in the
    // next loop hold paths relative to a site's folder.
    for (const char* key :
         {"homepage", "help", "download", "password", "register", "mfsq", "free", "vip", "gsdxzz", "news"}) {
        const QString address = config.readString(QStringLiteral("URL"), QString::fromLatin1(key), {});
        const HttpReply page = client().get(local(address));
        EXPECT_EQ(page.status, 200) << key;
        // The raw bytes can be searched here because the text looked for is plain ASCII, which GBK
        // leaves unchanged.
        EXPECT_TRUE(page.body.contains("charset=\"gbk\"")) << key;
        EXPECT_FALSE(page.body.contains("<script")) << key;
    }
    for (const char* key : {"phb", "gsczgk", "mrrdgp"}) {
        const QString value = config.readString(QStringLiteral("URL"), QString::fromLatin1(key), {});
        EXPECT_EQ(client().get(QStringLiteral("site2/") + value).status, 200) << key;
    }
    EXPECT_EQ(client().get(local(m_community) + QStringLiteral("kaihu")).status, 200);
    // The fixed pages also answer right behind the host.
    EXPECT_EQ(client().get(QStringLiteral("kaihu")).status, 200);
    // A 403 rather than a 404 shows that the page was found without the community/ prefix and is
    // only asking for a sign-in.
    EXPECT_EQ(client().get(QStringLiteral("user/userTrack.php")).status, 403);
    EXPECT_EQ(client().get(QStringLiteral("api/loginCheck.php?uid=1&username=x&sign=1&targeturl=")).status,
              403);
}

TEST_F(CommunitySiteTest, PagesShareTheFrameWhoseLinksAllOpen)
{
    const QByteArray cookie = browserCookie("demo");
    // Matches only links that start with a slash, so relative and absolute ones are left out.
    const QRegularExpression link(QStringLiteral("href=\"(/[^\"]*)\""));
    for (const char* path : {"community/", "community/help.html", "site1/rank.html?group=0", "site2/hot.html",
                             "community/experts.html", "site1/user/report.html"}) {
        const QString page = fromGbk(client().get(QString::fromLatin1(path), cookie).body);
        ASSERT_TRUE(page.contains(QStringLiteral("<header class=\"site-head\">"))) << path;
        EXPECT_TRUE(page.contains(QStringLiteral("禾岚网模拟炒股大赛"))) << path;
        EXPECT_TRUE(page.contains(QStringLiteral("<footer class=\"site-foot\">"))) << path;
        EXPECT_FALSE(page.contains(QStringLiteral("<script"))) << path;
        // Everything before the first closing header tag, so links in the document's head, such as
        // style sheets, are followed too.
        const QString header = page.section(QStringLiteral("</header>"), 0, 0);
        for (auto it = link.globalMatch(header); it.hasNext();) {
            // Drops the leading slash, since the client's paths start without one:
            // "/community/help.html" becomes "community/help.html".
            const QString target = it.next().captured(1).mid(1);
            EXPECT_EQ(client().get(target, cookie).status, 200) << path << " -> " << target.toStdString();
        }
    }
    // The news pop-up stays a bare page for the client's small window.
    EXPECT_FALSE(client().get(QStringLiteral("community/news.html")).body.contains("site-head"));
}

TEST_F(CommunitySiteTest, ReportPageDrawsTheAssetCurveWithoutScript)
{
    const QByteArray cookie = browserCookie("demo");
    // The address names no account, so the server has to take it from the cookie.
    const HttpReply reply = client().get(QStringLiteral("site1/user/report.html"), cookie);
    ASSERT_EQ(reply.status, 200);
    const QString page = fromGbk(reply.body);
    EXPECT_TRUE(page.contains(QStringLiteral("<svg class=\"curve\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<polyline class=\"assets\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("<line class=\"capital\"")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    EXPECT_FALSE(page.contains(QStringLiteral("onload")));
}

TEST_F(CommunitySiteTest, AdvertListNamesJpegPicturesThatDecode)
{
    const HttpReply list = client().get(local(m_adList));
    ASSERT_EQ(list.status, 200);
    // QJsonDocument reads only UTF-8, hence the way from GBK through QString. Text that does not
    // parse gives an empty array, which the size check below catches.
    const QJsonArray adverts = QJsonDocument::fromJson(fromGbk(list.body).toUtf8()).array();
    ASSERT_GE(adverts.size(), 2);
    for (const QJsonValue& value : adverts) {
        const QJsonObject advert = value.toObject();
        const QString image = advert.value(QStringLiteral("image")).toString();
        const QString link = advert.value(QStringLiteral("link")).toString();
        ASSERT_TRUE(image.startsWith(server().baseUrl())) << image.toStdString();
        // The subscription page needs a sign-in, so 403 is the right answer to this request
        // without a cookie; the other links must open for everyone.
        EXPECT_EQ(client().get(local(link)).status, link.contains(QStringLiteral("userTrack")) ? 403 : 200);
        const HttpReply picture = client().get(local(image));
        EXPECT_EQ(picture.header("Content-Type"), "image/jpeg");
        // The content type is only the server's word; decoding shows that the bytes really are a
        // picture, and the width rules out a tiny one.
        const QImage decoded = QImage::fromData(picture.body, "JPEG");
        EXPECT_FALSE(decoded.isNull()) << image.toStdString();
        EXPECT_GT(decoded.width(), 100);
    }
}

} // namespace
} // namespace morlix::test
