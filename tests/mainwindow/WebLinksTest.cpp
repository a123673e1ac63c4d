/*
 * Checks how web addresses are put together from a configured "key=value" list, a server address
 * and an account, and which of them may be opened. A listed page is used as it stands or appended
 * to the server address. A bridged address goes through the community's login page, carrying the
 * user, a sign and the target last. CommandAddress combines these for each menu command, and
 * openWebAddress decides whether the result reaches the opener.
 */
#include "mainwindow/WebLinks.h"

#include "common/GbkCodec.h"
#include "common/WebAddress.h"
#include "protocol/WebSign.h"
#include "support/FakeUrlOpener.h"

#include <QHash>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Spaces around the key and value are dropped and case is ignored: "GRZY = user/home.html " is
// found as "grzy", and a suffix then follows ".html" directly.
const QStringList urlList = {
    QStringLiteral("community=http://host:8080/community/"),
    QStringLiteral("vip=http://host:8080/community/vip.html"),
    QStringLiteral("free=http://host:8080/community/free.html"),
    QStringLiteral("gsdxzz=http://host:8080/community/sms.html"),
    QStringLiteral("GRZY = user/home.html "),
    QStringLiteral("phb=rank.html"),
    QStringLiteral("encoded=user/%D5%C5.html"),
};
const QString serverUrl = QStringLiteral("http://host:8080/site1/");

TEST(OpenListedUrl, BuildsAbsoluteAndRelativeAddresses)
{
    const struct
    {
        const char* key;
        const char* suffix;
        bool absolute;
        QString address;
    } cases[] = {
        {"vip", "?togo=53", true, QStringLiteral("http://host:8080/community/vip.html?togo=53")},
        {"free", "", true, QStringLiteral("http://host:8080/community/free.html")},
        {"grzy", "?userid=7", false, QStringLiteral("http://host:8080/site1/user/home.html?userid=7")},
        {"missing", "", true, QString()},
        {"missing", "?x", true, QStringLiteral("?x")},
        {"missing", "", false, QString()},
        {"", "", true, QString()},
    };
    // A missing key counts as an empty page. With "?x" an absolute address is just "?x"; with no
    // suffix the result is empty, and a relative one does not fall back to the bare server
    // address.
    for (const auto& c : cases) {
        EXPECT_EQ(OpenListedUrl(urlList, serverUrl, QString::fromLatin1(c.key), QString::fromLatin1(c.suffix),
                                c.absolute),
                  c.address)
            << c.key << c.suffix;
    }
}

BridgeAccount account()
{
    return {QStringLiteral("http://host:8080/community/"), QStringLiteral("101X100001"),
            QStringLiteral("张三"), "secret", QDate(2026, 12, 15)};
}

// Splits a bridge address the way the community site does: the target is everything after
// "&targeturl=", the fields before it are form fields.
struct BridgeQuery
{
    QByteArray page, uid, username, sign, target;
};

BridgeQuery readBridge(const QString& address)
{
    // Working on GBK bytes is sound because the second byte of a GBK character is at least 0x40,
    // above '&', '=' and '?', so a separator is never found inside a character.
    const QByteArray bytes = toGbk(address);
    const qsizetype question = bytes.indexOf('?');
    const qsizetype target = bytes.indexOf("&targeturl=");
    QHash<QByteArray, QByteArray> fields;
    // The range starts after '?' and stops before "&targeturl=", so an '&' inside the target is
    // not mistaken for a field separator.
    for (const QByteArray& field : bytes.mid(question + 1, target - question - 1).split('&')) {
        const qsizetype equals = field.indexOf('=');
        // '+' is turned into a space before percent-decoding; the other way round, an encoded
        // "%2B" would also end up as a space.
        fields.insert(field.left(equals),
                      QByteArray::fromPercentEncoding(QByteArray(field.mid(equals + 1)).replace('+', ' ')));
    }
    // 11 is the length of "&targeturl=".
    return {bytes.left(question), fields.value("uid"), fields.value("username"), fields.value("sign"),
            bytes.mid(target + 11)};
}

TEST(OpenBridged, CarriesAccountNameSignAndTheTargetUnchanged)
{
    // The target is already percent-encoded. Encoding it again would turn "%D5" into "%25D5",
    // which the last check of this test would catch.
    const QString target = serverUrl + QStringLiteral("user/%D5%C5.html?userid=101X100001");
    const QString address = OpenBridged(account(), target);
    // The name is sent as percent-encoded GBK: its two characters are the bytes D5 C5 and C8 FD.
    // UTF-8 would give three bytes for each.
    EXPECT_TRUE(address.startsWith(QStringLiteral(
        "http://host:8080/community/api/loginCheck.php?uid=101X100001&username=%D5%C5%C8%FD&sign=")))
        << address.toStdString();
    const BridgeQuery query = readBridge(address);
    EXPECT_EQ(query.page, "http://host:8080/community/api/loginCheck.php");
    EXPECT_EQ(query.uid, "101X100001");
    EXPECT_EQ(fromGbk(query.username), QStringLiteral("张三"));
    // What the site compares the sign with.
    EXPECT_EQ(query.sign, MakeSign("101X100001", QDate(2026, 12, 15), "secret"));
    EXPECT_EQ(query.target, toGbk(target));
}

TEST(OpenBridged, CommunityRootWithoutSlashAndFixedPages)
{
    BridgeAccount noSlash = account();
    // The missing slash has to be supplied, or the path would run on as "communityapi".
    noSlash.communityUrl = QStringLiteral("http://host:8080/community");
    EXPECT_TRUE(OpenBridged(noSlash, {})
                    .startsWith(QStringLiteral("http://host:8080/community/api/loginCheck.php?")));
    EXPECT_EQ(CommunityPage(QStringLiteral("http://h/c/"), SubscriptionPagePath),
              QStringLiteral("http://h/c/user/userTrack.php"));
    EXPECT_EQ(CommunityPage(QStringLiteral("http://h/c"), AccountOpeningPagePath),
              QStringLiteral("http://h/c/kaihu"));
    // With no community address the result is empty, not a bare relative path that looks like a
    // page.
    EXPECT_EQ(CommunityPage({}, AccountOpeningPagePath), QString());
}

TEST(CommandAddress, EveryCommandOpensItsPage)
{
    const QStringList list =
        urlList +
        QStringList{QStringLiteral("yjbg=user/report.html"),   QStringLiteral("lscpjl=user/history.html"),
                    QStringLiteral("gsczgk=experts.html"),     QStringLiteral("mfsq=http://c/group.html"),
                    QStringLiteral("help=http://c/help.html"), QStringLiteral("homepage=http://c/")};
    const WebLinkContext context{list, serverUrl, 8, account()};
    // With an empty target the address ends in "&targeturl=", so an expected bridged address is
    // this prefix followed by its target.
    const QString bridge = OpenBridged(account(), {});
    // Command names and list keys do not always agree: Homepage opens the "grzy" page, while the
    // "homepage" key belongs to Website. Sms has an absolute entry, so the server address is not
    // put before it, and Subscription takes its page from the community address rather than the
    // list.
    const struct
    {
        WebCommand command;
        QString address;
    } cases[] = {
        {WebCommand::Yjbg, bridge + serverUrl + QStringLiteral("user/report.html?userid=101X100001")},
        {WebCommand::Homepage, bridge + serverUrl + QStringLiteral("user/home.html?userid=101X100001")},
        {WebCommand::History, bridge + serverUrl + QStringLiteral("user/history.html?userid=101X100001")},
        {WebCommand::Subscription, bridge + QStringLiteral("http://host:8080/community/user/userTrack.php")},
        {WebCommand::Sms, bridge + QStringLiteral("http://host:8080/community/sms.html")},
        {WebCommand::Ranking, bridge + serverUrl + QStringLiteral("rank.html?group=8")},
        {WebCommand::ExpertTrades, bridge + serverUrl + QStringLiteral("experts.html")},
        // No mrrdgp key: the bridge still goes to what remains.
        {WebCommand::HotStocks, bridge + serverUrl},
        {WebCommand::VipSite, QStringLiteral("http://host:8080/community/vip.html?togo=53")},
        {WebCommand::FreeSite, QStringLiteral("http://host:8080/community/free.html")},
        {WebCommand::FreeGroup, QStringLiteral("http://c/group.html")},
        {WebCommand::Help, QStringLiteral("http://c/help.html")},
        {WebCommand::Website, QStringLiteral("http://c/")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandAddress(c.command, context), c.address) << static_cast<int>(c.command);
}

TEST(OpenWebAddress, OpensOnlyHttpAndHttps)
{
    const struct
    {
        const char* address;
        bool opened;
    } cases[] = {
        {"http://host/a?b=1", true},   {"HTTPS://host/", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"user/home.html", false},     {"/community/kaihu", false},
        {"http:///nohost", false},     {"", false},
        {"ftp://host/x", false},
    };
    for (const auto& c : cases) {
        // A fresh opener for each case keeps the count at 0 or 1, so a refused address is also
        // shown never to reach the opener.
        FakeUrlOpener opener;
        EXPECT_EQ(openWebAddress(opener, QString::fromLatin1(c.address)), c.opened) << c.address;
        EXPECT_EQ(opener.opened().size(), c.opened ? 1 : 0) << c.address;
    }
}

} // namespace
} // namespace morlix::test
