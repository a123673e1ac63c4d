/*
 * Tests the functions behind the login window that need neither a window nor a network. They
 * decide which controls a state allows, check the input, build the fields of the login and profile
 * requests, split the server's reply and compose short texts. The larger tests walk through a
 * table and print the failing row with each check.
 */
#include "startup/LoginFlow.h"

#include "common/WebAddress.h"

#include <gtest/gtest.h>

namespace morlix::test {

// Idle is the only state in which a login may start. Done keeps the buttons disabled and the
// progress visible, so a finished login cannot be started a second time.
TEST(LoginFlow, StateTable)
{
    struct Case
    {
        LoginState state;
        bool buttonsEnabled;
        bool progressVisible;
        bool canStart;
    };
    const Case cases[] = {
        {LoginState::Idle, true, false, true},
        {LoginState::LoggingIn, false, true, false},
        {LoginState::LoadingProfile, false, true, false},
        {LoginState::Done, false, true, false},
    };
    for (const Case& c : cases) {
        const LoginStateView view = loginStateView(c.state);
        EXPECT_EQ(view.buttonsEnabled, c.buttonsEnabled) << static_cast<int>(c.state);
        EXPECT_EQ(view.progressVisible, c.progressVisible) << static_cast<int>(c.state);
        EXPECT_EQ(canStartLogin(c.state), c.canStart) << static_cast<int>(c.state);
    }
}

// The first failing check decides: with everything missing, the server is reported, then the user
// name, then the password. Input is not trimmed, so a single blank passes as text.
TEST(LoginFlow, InputChecksInOrderWithBlanksCountingAsText)
{
    EXPECT_EQ(checkLoginInput(false, {}, {}), LoginInputCheck::NoServer);
    EXPECT_EQ(checkLoginInput(true, {}, {}), LoginInputCheck::NoUserName);
    EXPECT_EQ(checkLoginInput(true, QStringLiteral("a"), {}), LoginInputCheck::NoPassword);
    EXPECT_EQ(checkLoginInput(true, QStringLiteral(" "), QStringLiteral(" ")), LoginInputCheck::Ok);
    EXPECT_EQ(loginInputMessage(LoginInputCheck::NoServer), QStringLiteral("请选择一个服务器！"));
    EXPECT_EQ(loginInputMessage(LoginInputCheck::NoUserName), QStringLiteral("请输入用户名！"));
    EXPECT_EQ(loginInputMessage(LoginInputCheck::NoPassword), QStringLiteral("请输入用户密码！"));
}

TEST(LoginFlow, RequestFields)
{
    EXPECT_EQ(loginRequestFields(QStringLiteral("demo"), QStringLiteral("3ABC"), 7, false).encode(),
              QByteArray("userid=demo&pass=3ABC&webid=7"));
    // An ampersand in the user id is encoded as %26, as it would otherwise begin a new field. The
    // vip field is added at the end only when the flag is set.
    EXPECT_EQ(loginRequestFields(QStringLiteral("a&b"), QStringLiteral("3ABC"), 7, true).encode(),
              QByteArray("userid=a%26b&pass=3ABC&webid=7&vip=1"));
    EXPECT_EQ(profileRequestFields(QStringLiteral("12X345")).encode(), QByteArray("userid=12X345&login=1"));
}

TEST(LoginFlow, LoginReplyPrefixes)
{
    struct Case
    {
        const char* reply;
        LoginReply::Kind kind;
        const char* text;
    };
    // A prefix is cut off only if text follows the colon. "0: " is therefore a success with one
    // blank as its text, while a bare "0:" counts as Other and is returned whole.
    const Case cases[] = {
        {"0:{\"a\":1}", LoginReply::Kind::Success, "{\"a\":1}"},
        {"0: ", LoginReply::Kind::Success, " "},
        {"1:密码错误", LoginReply::Kind::Refused, "密码错误"},
        {"2:比赛未开始", LoginReply::Kind::Other, "比赛未开始"},
        {"0:", LoginReply::Kind::Other, "0:"},
        {"1:", LoginReply::Kind::Other, "1:"},
        {"x", LoginReply::Kind::Other, "x"},
        {"", LoginReply::Kind::Other, ""},
    };
    for (const Case& c : cases) {
        const LoginReply r = splitLoginReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(r.kind, c.kind) << c.reply;
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.reply;
    }
}

// The two numbers are joined by an X without padding, and a minus sign is kept, so -1 and 0 give
// "-1X0".
TEST(LoginFlow, AccountKeyAndOnlineCaption)
{
    EXPECT_EQ(accountKey(12, 345), QStringLiteral("12X345"));
    EXPECT_EQ(accountKey(-1, 0), QStringLiteral("-1X0"));
    EXPECT_EQ(onlineCountCaption(QStringLiteral("上海服务器"), 120), QStringLiteral("上海服务器：在线120人"));
}

TEST(LoginFlow, OnlyWebAddressesOpen)
{
    EXPECT_TRUE(isWebAddress(QStringLiteral("http://example.com/reg.asp")));
    EXPECT_TRUE(isWebAddress(QStringLiteral("HTTPS://example.com/")));
    for (const char* address :
         {"", "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://h/x", "http://"})
        EXPECT_FALSE(isWebAddress(QString::fromUtf8(address))) << address;
}

} // namespace morlix::test
