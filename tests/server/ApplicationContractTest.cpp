/*
 * Fixes what the client application relies on in the server's web replies: the "0:" or "1:" in
 * front of the body, the form of the profile and the account key, and the token that must go with
 * a request. Most tests sign in first and use the returned key for what follows. A refusal is an
 * ordinary reply with status 200 and a message, while unknown sites and endpoints give 404.
 */
#include "ServerFixture.h"

#include "common/GbkCodec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace morlix::test {
namespace {

class ApplicationContractTest : public SharedServerTest
{
};

// Replies are GBK but QJsonDocument reads UTF-8, so the text is converted first. Broken JSON gives
// an empty object, which then fails at the checks for single keys.
QJsonObject jsonOf(const QByteArray& payload)
{
    return QJsonDocument::fromJson(fromGbk(payload).toUtf8()).object();
}

TEST_F(ApplicationContractTest, FreeLoginGivesTheProfileJsonAndAnAccountKey)
{
    // The site and the id have to agree: site2 goes with id 2, and the profile returns that id.
    const HttpReply reply = client().login(QStringLiteral("site2"), "demo", "demo123", 2, false);
    ASSERT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
    const QJsonObject json = jsonOf(reply.body.mid(2));
    EXPECT_EQ(json.value(QStringLiteral("userName")).toString(), QStringLiteral("demo"));
    EXPECT_EQ(json.value(QStringLiteral("webId")).toInt(), 2);
    EXPECT_TRUE(json.contains(QStringLiteral("nickName")));
    EXPECT_TRUE(json.contains(QStringLiteral("groupId")));
    EXPECT_TRUE(json.contains(QStringLiteral("serviceId")));
    // Read as 64 bits, so that a number too large for a signed 32-bit field is seen by the upper
    // check and not cut short before it. A missing value reads as 0 and fails the lower check.
    const qint64 digitalId = json.value(QStringLiteral("digitalid")).toInteger();
    EXPECT_GT(digitalId, 0);
    EXPECT_LE(digitalId, std::numeric_limits<qint32>::max());
    const QByteArray key = ContestClient::accountKeyOf(reply.body.mid(2));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9]+X[0-9]+$")).match(QString::fromLatin1(key)).hasMatch());
}

TEST_F(ApplicationContractTest, PrizeLoginOnTheVipSiteAcceptsAnyListedSiteAndHasItsOwnGame)
{
    // The free sign-in must use the id of its own site, while the vip site takes the id of another
    // listed site, here 3.
    const QByteArray freeKey = signIn(QStringLiteral("site1"), "demo", 1);
    const QByteArray prizeKey = signIn(QStringLiteral("vip"), "vipdemo", 3, true);
    // The part of the key before the "X" is the game, and the two contests must not share one.
    EXPECT_NE(freeKey.left(freeKey.indexOf('X')), prizeKey.left(prizeKey.indexOf('X')));
    const HttpReply profile =
        client().request(QStringLiteral("vip"), "userinfo.dll", prizeKey, "userid=" + prizeKey + "&login=1");
    EXPECT_TRUE(profile.body.startsWith("0:")) << fromGbk(profile.body).toStdString();
}

TEST_F(ApplicationContractTest, ProfileHasThreeSegmentsWithoutBlanksOrSeparators)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    // The reply must have the same form whether or not the request says that it belongs to a
    // sign-in.
    for (const char* login : {"1", "0"}) {
        const HttpReply reply = client().request(QStringLiteral("site1"), "userinfo.dll", key,
                                                 "userid=" + key + "&login=" + login);
        ASSERT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
        // The split works on raw bytes, so a "|" inside a name, even as the second byte of a GBK
        // character, would give a fourth segment and fail the count.
        const QList<QByteArray> segments = reply.body.mid(2).split('|');
        ASSERT_EQ(segments.size(), 3);
        const QList<QByteArray> first = segments[0].split(',');
        ASSERT_EQ(first.size(), 4);
        EXPECT_GT(first[0].toInt(), 0);
        EXPECT_FALSE(first[1].isEmpty());
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[A-Z]+$")).match(QString::fromLatin1(first[2])).hasMatch());
        bool numeric = false;
        EXPECT_GT(first[3].toDouble(&numeric), 0);
        EXPECT_TRUE(numeric);
        EXPECT_EQ(segments[1].split(',').size(), 13) << segments[1].toStdString();
        EXPECT_FALSE(reply.body.contains(' '));
    }
}

TEST_F(ApplicationContractTest, TradingEndpointsAnswerWithTheSuccessEnvelope)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    const HttpReply money =
        client().request(QStringLiteral("site1"), "money.dll", key, "userid=" + key + "&compress=1");
    ASSERT_TRUE(money.body.startsWith("0:")) << fromGbk(money.body).toStdString();
    EXPECT_TRUE(money.body.contains(','));

    const QByteArray message = client().buyMessage("600000", QStringLiteral("浦发银行"));
    const HttpReply order = client().request(QStringLiteral("site1"), "wt.dll", key,
                                             "userid=" + key + "&username=demo&teamid=1&msg=" + message);
    EXPECT_TRUE(order.body.startsWith("0:")) << fromGbk(order.body).toStdString();

    // The stock list must come with the compress field and without it.
    for (const QByteArray& fields : {QByteArray("&compress=1"), QByteArray()}) {
        const HttpReply stocks =
            client().request(QStringLiteral("site1"), "stocks.dll", key, "userid=" + key + fields);
        EXPECT_TRUE(stocks.body.startsWith("0:")) << fromGbk(stocks.body).toStdString();
    }
    for (const char* type : {"0", "1"}) {
        const HttpReply entrusts =
            client().request(QStringLiteral("site1"), "entrust.dll", key, "userid=" + key + "&type=" + type);
        EXPECT_TRUE(entrusts.body.startsWith("0:")) << fromGbk(entrusts.body).toStdString();
        // The order placed above must show in both list types, so this check depends on the order
        // having been sent first.
        EXPECT_TRUE(entrusts.body.contains("600000")) << type;
    }
    const HttpReply deals = client().request(QStringLiteral("site1"), "deal.dll", key, "userid=" + key);
    EXPECT_TRUE(deals.body.startsWith("0:")) << fromGbk(deals.body).toStdString();
}

TEST_F(ApplicationContractTest, PercentEncodedAndRawGbkValuesReadTheSame)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    QByteArray encoded;
    // `unsigned char` matters: a signed byte above 0x7F would turn negative and print with a minus
    // sign. Each byte gives exactly two digits, so the "6" of the stock code, byte 0x36, becomes
    // "%36".
    for (unsigned char byte : client().buyMessage("600000", QStringLiteral("浦发银行")))
        encoded += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    // Every byte of the message is escaped, the commas too, so the server must decode the value
    // before it takes it apart.
    const HttpReply order = client().request(QStringLiteral("site1"), "wt.dll", key,
                                             "userid=" + key + "&username=demo&teamid=1&msg=" + encoded);
    EXPECT_TRUE(order.body.startsWith("0:")) << fromGbk(order.body).toStdString();
}

struct Refusal
{
    const char* name;
    const char* site;
    QByteArray user;
    QByteArray password;
    int webId;
    bool vip;
};

TEST_F(ApplicationContractTest, LoginRefusalsCarryAReadableMessage)
{
    // The rows depart from sign-ins that work, such as demo on site1 with id 1 or vipdemo on vip
    // with id 3, so the refusal can be traced to what the row is named after.
    const Refusal cases[] = {
        {"wrong password", "site1", "demo", "wrong", 1, false},
        {"unknown user", "site1", "nobody", "demo123", 1, false},
        {"site id of another site", "site1", "demo", "demo123", 2, false},
        {"site id nobody uses", "vip", "vipdemo", "demo123", 42, true},
        {"prize flag on a listed site", "site1", "vipdemo", "demo123", 1, true},
        {"free login on the prize site", "vip", "demo", "demo123", 1, false},
        {"free account in the prize contest", "vip", "demo", "demo123", 1, true},
        {"prize account in the free contest", "site1", "vipdemo", "demo123", 1, false},
    };
    for (const Refusal& c : cases) {
        const HttpReply reply =
            client().login(QString::fromLatin1(c.site), c.user, c.password, c.webId, c.vip);
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_TRUE(reply.body.startsWith("1:")) << c.name << ": " << fromGbk(reply.body).toStdString();
        // More than "1:" and one double-byte character, so a bare code or an empty message does
        // not pass.
        EXPECT_GT(reply.body.size(), 4) << c.name;
    }
}

TEST_F(ApplicationContractTest, RequestsWithoutAValidTokenAreRefused)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    const QByteArray time = ContestClient::timeText();
    // A token is made from the account key followed by the time, and that time must be the one in
    // the body. The rows break this link in different ways.
    const QByteArray body = "userid=" + key + "&compress=1&time=" + time;
    const QString money = QStringLiteral("site1/dll/money.dll");
    struct Case
    {
        const char* name;
        QByteArray body;
        QByteArray cookie;
    };
    const Case cases[] = {
        {"no cookie", body, {}},
        {"cookie of another account", body, client().token("101X1" + time)},
        {"cookie of another time", body, client().token(key + "99999")},
        {"cookie that is no token", body, "not-a-token"},
        {"cookie under a key the server does not have", body, "0" + DesEncryptHex(key + time, "zzzzz")},
        {"no time field", "userid=" + key + "&compress=1", client().token(key)},
        {"time that is no time of day", "userid=" + key + "&time=2561", client().token(key + "2561")},
    };
    for (const Case& c : cases) {
        const HttpReply reply = client().post(money, c.body, c.cookie);
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_TRUE(reply.body.startsWith("1:")) << c.name << ": " << fromGbk(reply.body).toStdString();
    }
    // The same body passes with the right token, which shows that the refusals above came from the
    // cookies.
    EXPECT_TRUE(client().post(money, body, client().token(key + time)).body.startsWith("0:"));
}

TEST_F(ApplicationContractTest, AccountRequestsNeedARecentSignIn)
{
    // "expert" has never signed in on this server: a well-formed key and token are not enough.
    const HttpReply login = client().login(QStringLiteral("site1"), "demo", "demo123", 1, false);
    const QByteArray demoKey = ContestClient::accountKeyOf(login.body.mid(2));
    const QByteArray game = demoKey.left(demoKey.indexOf('X'));
    const qint64 demoDigital = demoKey.mid(demoKey.indexOf('X') + 1).toLongLong();
    bool refusedOne = false;
    // Accounts made at about the same time are likely to have numbers close to demo's, so three on
    // either side are tried. If demo were 2, the keys would use 1, 3, 4 and 5, since 0 and below
    // are skipped.
    for (qint64 other = demoDigital - 3; other <= demoDigital + 3; ++other) {
        if (other == demoDigital || other <= 0)
            continue;
        const QByteArray key = game + 'X' + QByteArray::number(other);
        const HttpReply reply = client().request(QStringLiteral("site1"), "money.dll", key, "userid=" + key);
        EXPECT_TRUE(reply.body.startsWith("1:")) << key.toStdString();
        refusedOne = true;
    }
    // Makes sure that the loop did try a key and did not pass by skipping all of them.
    EXPECT_TRUE(refusedOne);
    // An account name in place of a key, without the "X" that parts the game from the number.
    const HttpReply malformed = client().request(QStringLiteral("site1"), "money.dll", "demo", "userid=demo");
    EXPECT_TRUE(malformed.body.startsWith("1:"));
}

TEST_F(ApplicationContractTest, MalformedRequestsGetARefusalOrNotFound)
{
    const QByteArray key = signIn(QStringLiteral("site1"), "demo", 1);
    struct Case
    {
        const char* name;
        QString path;
        QByteArray fields;
    };
    const Case refused[] = {
        {"empty body", QStringLiteral("site1/dll/money.dll"), {}},
        {"no user id", QStringLiteral("site1/dll/money.dll"), "compress=1"},
        {"order without message", QStringLiteral("site1/dll/wt.dll"), "userid=" + key + "&msg="},
        {"order that is garbage", QStringLiteral("site1/dll/wt.dll"), "userid=" + key + "&msg=%FF%00,,,"},
        {"list type 2", QStringLiteral("site1/dll/entrust.dll"), "userid=" + key + "&type=2"},
        {"broken escapes", QStringLiteral("site1/dll/money.dll"), "userid=%G1%&%%=="},
        {"login without password", QStringLiteral("site1/dll/login.dll"), "userid=demo&webid=1"},
        {"login with a site id that is no number", QStringLiteral("site1/dll/login.dll"),
         "userid=demo&pass=1&webid=x"},
    };
    for (const Case& c : refused) {
        const QByteArray time = ContestClient::timeText();
        // The token is made for whatever userid the fields contain, so the request is not refused
        // merely for a token of another account. The 7 is the length of "userid=":
        // "userid=demo&webid=1" gives "demo", and fields that do not begin with a userid give an
        // empty one.
        const QByteArray userId =
            c.fields.startsWith("userid=") ? c.fields.mid(7).split('&').first() : QByteArray();
        const HttpReply reply =
            client().post(c.path, c.fields + "&time=" + time, client().token(userId + time));
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_TRUE(reply.body.startsWith("1:")) << c.name << ": " << fromGbk(reply.body).toStdString();
    }
    // A trading endpoint called with GET exists, so it answers with a refusal, whereas the unknown
    // endpoint, site and page below are not found.
    EXPECT_TRUE(client().get(QStringLiteral("site1/dll/money.dll")).body.startsWith("1:"));
    EXPECT_EQ(client().post(QStringLiteral("site1/dll/nothing.dll"), "userid=1", {}).status, 404);
    EXPECT_EQ(client().post(QStringLiteral("site9/dll/money.dll"), "userid=1", {}).status, 404);
    EXPECT_EQ(client().get(QStringLiteral("site1/client/other.asp")).status, 404);
    // The server is still there.
    EXPECT_EQ(client().get(QStringLiteral("site1/client/online.asp")).status, 200);
}

TEST_F(ApplicationContractTest, OnlineCountIsExactlyThePrefixAndANumber)
{
    for (const QString& site : {QStringLiteral("site1"), QStringLiteral("site3"), QStringLiteral("vip")}) {
        const HttpReply reply = client().get(site + QStringLiteral("/client/online.asp"));
        // The first digit must be 1 to 9, so a count of 0 or one with leading zeros fails, as does
        // any text between the prefix and the number.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^MORLIX:[1-9][0-9]*$"))
                        .match(QString::fromLatin1(reply.body))
                        .hasMatch())
            << reply.body.toStdString();
    }
}

} // namespace
} // namespace morlix::test
