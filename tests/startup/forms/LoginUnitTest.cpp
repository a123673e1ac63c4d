/*
 * Tests the login window from its creation to the saved settings, with the platform replaced by
 * fakes. Windows from makeLogin post to a local HTTP server, so those tests wait on the event
 * loop; windows from makeOfflineLogin have their posts recorded, and the test answers them by
 * index. A sign-in is two requests in sequence: post 0 is the login, and its reply yields the
 * account key with which post 1 asks for the profile. Files and settings must be written before
 * the window is made, because creation reads them.
 */
#include "LoginFixture.h"

#include "common/IniFile.h"
#include "common/WorkerThreads.h"
#include "settings/UserSettings.h"
#include "startup/forms/CircularProgress.h"
#include "startup/forms/LoginUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace morlix::test {

namespace {

// The 0 before the colon marks success. currentGameId 12 and digitalid 345 together become the
// account key 12X345.
const QByteArray LoginOk =
    "0:{\"digitalid\":345,\"userName\":\"demo\",\"nickName\":\"\",\"currentGameId\":12,"
    "\"webId\":7,\"groupId\":1,\"serviceId\":\"s1\"}";
// The leading 8 ends up as both ServerId and TeamId. The part after the last bar holds two
// holdings, and its closing semicolon does not add a third.
const QByteArray ProfileOk = "0:8,free,AB,100000|1000,2000|600000,x;600001,y;";

TestHttpServer::Route reply(const QByteArray& body)
{
    TestHttpServer::Route route;
    route.body = body;
    return route;
}

// Expects a complete request: the 4 skips the blank line, and without one indexOf gives -1 and the
// result would start at byte 3.
QByteArray bodyOf(const QByteArray& request)
{
    return request.mid(request.indexOf("\r\n\r\n") + 4);
}

QByteArray requestLine(const QByteArray& request)
{
    return request.left(request.indexOf("\r\n"));
}

// sendEvent delivers at once, so the window's key handling is finished when this returns.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

// A file that cannot be loaded comes back as an empty one, so a missing file reads as missing
// values.
IniFile settingsFile(const QString& path)
{
    Result<IniFile> file = IniFile::load(path);
    return file ? file.value() : IniFile();
}

} // namespace

class LoginUnitTest : public LoginFixture
{
protected:
    // Signs in through the recording client and completes the login request with `loginBody`.
    void signInOffline(TFormLogin& login, const QByteArray& loginBody)
    {
        login.cbbUserName->setEditText(QStringLiteral("demo"));
        login.EditPassword->setText(QStringLiteral("demo123"));
        login.btnLogin->click();
        // A failed assertion leaves this helper but not the calling test, which is one reason
        // callers check the number of posts again.
        ASSERT_EQ(fakeService.posts().size(), 1);
        // The window handles the reply before this returns, so callers can look at the state
        // without waiting.
        fakeService.reply(0, loginBody);
    }
};

TEST_F(LoginUnitTest, CreationListsServersAndStartsTheHelperPrograms)
{
    // Both helper programs are put in place, and two different updaters, so that the test can tell
    // which one is kept.
    writeFile(QStringLiteral("HQ.exe"));
    writeFile(QStringLiteral("temp/update.exe"), "new");
    writeFile(QStringLiteral("update.exe"), "old");
    // ServerIndex counts from 0 and picks the second row; FlashHQIndex=1 leads to the external
    // quote server 10.0.0.10.
    writeFile(QStringLiteral("morlix-client.ini"), "[User]\r\nFlashHQIndex=1\r\nServerIndex=1\r\n");
    auto login = makeLogin();

    EXPECT_TRUE(fakes.messages.shown().isEmpty()) << fakes.messages.lastText().toStdString();
    EXPECT_TRUE(QDir(folder()).exists(QStringLiteral("temp")));
    ASSERT_EQ(login->cbbServer->count(), 2);
    EXPECT_EQ(login->cbbServer->itemText(0), QStringLiteral("上海"));
    EXPECT_EQ(login->cbbServer->currentIndex(), 1);
    EXPECT_EQ(login->lbVersion->text(), QStringLiteral("版本：V3.12 build130127"));
    EXPECT_EQ(login->FlashHQAddress(), QStringLiteral("10.0.0.10"));
    EXPECT_EQ(login->size(), QSize(575, 403));
    EXPECT_EQ(login->windowTitle(), QStringLiteral("登录窗口"));

    // The quote program is started first and gets the chosen address as its argument; the updater
    // follows without arguments.
    ASSERT_EQ(fakes.programs.started().size(), 2);
    EXPECT_EQ(fakes.programs.started()[0].program, QDir(folder()).filePath(QStringLiteral("HQ.exe")));
    EXPECT_EQ(fakes.programs.started()[0].arguments, QStringList{QStringLiteral("10.0.0.10")});
    EXPECT_EQ(fakes.programs.started()[0].show, WindowShow::Hidden);
    EXPECT_EQ(fakes.programs.started()[1].program, QDir(folder()).filePath(QStringLiteral("update.exe")));
    EXPECT_TRUE(fakes.programs.started()[1].arguments.isEmpty());
    // The copy from temp must have replaced the old updater in the program folder.
    QFile updater(QDir(folder()).filePath(QStringLiteral("update.exe")));
    ASSERT_TRUE(updater.open(QIODevice::ReadOnly));
    EXPECT_EQ(updater.readAll(), QByteArray("new"));
}

// With two servers, index 9 falls back to row 0. Quote index 5 has no such fallback: the address
// stays empty and the quote program starts without an argument.
TEST_F(LoginUnitTest, OutOfRangeSettingsKeepTheFirstServerAndNoQuoteAddress)
{
    writeFile(QStringLiteral("HQ.exe"));
    writeFile(QStringLiteral("morlix-client.ini"), "[User]\r\nFlashHQIndex=5\r\nServerIndex=9\r\n");
    auto login = makeLogin();
    EXPECT_EQ(login->cbbServer->currentIndex(), 0);
    EXPECT_TRUE(login->FlashHQAddress().isEmpty());
    ASSERT_EQ(fakes.programs.started().size(), 1);
    EXPECT_TRUE(fakes.programs.started()[0].arguments.isEmpty());
}

TEST_F(LoginUnitTest, SetUpFailureIsReportedAndTheRestSkipped)
{
    // The updater is present, so an empty list of started programs means that the step was skipped
    // and not that there was nothing to start.
    writeFile(QStringLiteral("update.exe"));
    QFile::remove(configPath());
    auto login = makeLogin();
    ASSERT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.lastText(), QStringLiteral("没有") + configPath() + QStringLiteral("文件。"));
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(login->cbbServer->count(), 0);
    EXPECT_TRUE(fakes.programs.started().isEmpty());

    // The config is valid again and lists one server, so the empty server list below comes from
    // the missing picture alone: a failure there also stops the steps after it.
    QFile::remove(QDir(folder()).filePath(QStringLiteral("login.jpg")));
    writeConfig("count=1\r\nname1=x\r\nip1=http://127.0.0.1:1/\r\n");
    fakes.messages.clear();
    auto noPicture = makeLogin();
    EXPECT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(noPicture->cbbServer->count(), 0);
}

TEST_F(LoginUnitTest, TempFolderThatCannotBeMadeDoesNotStopTheSetUp)
{
    // A plain file of that name keeps the folder from being created.
    writeFile(QStringLiteral("temp"), "a file where the folder should be");
    writeFile(QStringLiteral("update.exe"));
    writeFile(QStringLiteral("morlix-client.ini"), "[User]\r\nUserId=alice\r\nServerIndex=1\r\n");
    auto login = makeOfflineLogin();
    EXPECT_TRUE(fakes.messages.shown().isEmpty()) << fakes.messages.lastText().toStdString();
    EXPECT_EQ(login->cbbServer->count(), 2);
    EXPECT_EQ(login->cbbServer->currentIndex(), 1);
    EXPECT_EQ(login->cbbUserName->currentText(), QStringLiteral("alice"));
    // This is the updater; no HQ.exe was written, so there is no quote program to start.
    EXPECT_EQ(fakes.programs.started().size(), 1);

    // The sign-in has to go through to the end as well, not just the creation of the window.
    signInOffline(*login, LoginOk);
    ASSERT_EQ(fakeService.posts().size(), 2);
    fakeService.reply(1, ProfileOk);
    EXPECT_EQ(login->state(), LoginState::Done) << fakes.messages.lastText().toStdString();
}

TEST_F(LoginUnitTest, InputChecks)
{
    struct Case
    {
        bool withServers;
        const char* user;
        const char* password;
        const char* message;
    };
    // Each row leaves out one thing, the server, the name or the password, and expects the message
    // that asks for it.
    const Case cases[] = {
        {false, "demo", "pw", "请选择一个服务器！"},
        {true, "", "pw", "请输入用户名！"},
        {true, "demo", "", "请输入用户密码！"},
    };
    for (const Case& c : cases) {
        // Rewritten before the window is made, since the server list is filled at creation. A
        // count of 0 is a valid config and raises no message of its own.
        writeConfig(c.withServers
                        ? "count=1\r\nname1=x\r\nip1=" + server.url(QStringLiteral("/a/")).toLatin1() + "\r\n"
                        : QByteArray("count=0\r\n"));
        // Cleared before creation, so a message from the set-up would be counted as well and fail
        // the check for exactly one.
        fakes.messages.clear();
        auto login = makeOfflineLogin();
        login->cbbUserName->setEditText(QString::fromUtf8(c.user));
        login->EditPassword->setText(QString::fromUtf8(c.password));
        login->btnLogin->click();
        ASSERT_EQ(fakes.messages.shown().size(), 1) << c.message;
        EXPECT_EQ(fakes.messages.lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(fakes.messages.shown()[0].caption, QStringLiteral("提示信息"));
        EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
        EXPECT_EQ(login->state(), LoginState::Idle);
    }
    // The recorder is not cleared between the rows, so this covers all three: the checks come
    // before any request.
    EXPECT_TRUE(fakeService.posts().isEmpty());
}

TEST_F(LoginUnitTest, FreeSignInSetsTheAccountKeyLoadsTheProfileAndSavesTheUser)
{
    // Routes exist below /b/ alone, so the sign-in succeeds only if the second server's address is
    // used for both requests.
    server.setRoute("/b/dll/login.dll", reply(LoginOk));
    server.setRoute("/b/dll/userinfo.dll", reply(ProfileOk));
    auto login = makeLogin();
    login->cbbServer->setCurrentIndex(1);
    login->cbKeepPassword->setChecked(true);
    login->cbbUserName->setEditText(QStringLiteral("demo"));
    login->EditPassword->setText(QStringLiteral("demo123"));
    login->btnLogin->click();
    // The event loop has not run since the click, so no reply can have been handled and the busy
    // state can be checked reliably.
    EXPECT_EQ(login->state(), LoginState::LoggingIn);
    EXPECT_FALSE(login->btnLogin->isEnabled());
    EXPECT_FALSE(login->btnLoginVip->isEnabled());
    // The window is never shown, so isVisible would be false; isVisibleTo asks whether the
    // indicator would appear if it were.
    EXPECT_TRUE(login->Progress->isVisibleTo(login.get()));
    // Waits for either outcome, so a refused sign-in fails at once below with its message and not
    // after the timeout.
    ASSERT_TRUE(waitUntil([&] {
        return login->state() != LoginState::LoggingIn && login->state() != LoginState::LoadingProfile;
    }));

    EXPECT_EQ(login->state(), LoginState::Done) << fakes.messages.lastText().toStdString();
    EXPECT_EQ(login->result(), QDialog::Accepted);
    // Built from the login reply as currentGameId, X, digitalid: 12, X, 345.
    EXPECT_EQ(share().session().userId(), QStringLiteral("12X345"));
    EXPECT_EQ(share().session().serverUrl(), server.url(QStringLiteral("/b/")));
    EXPECT_EQ(share().session().profile().ServerId, 8);
    EXPECT_EQ(share().session().profile().TeamId, 8);
    EXPECT_EQ(share().session().profile().Holdings.size(), 2);

    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requestLine(requests[0]).startsWith("POST /b/dll/login.dll"));
    EXPECT_TRUE(bodyOf(requests[0]).startsWith("userid=demo&pass=")) << bodyOf(requests[0]).constData();
    // This webid is sent before any reply arrives, so it is unrelated to the webId 7 in LoginOk.
    EXPECT_TRUE(bodyOf(requests[0]).contains("&webid=8&time="));
    // The password must not travel as typed.
    EXPECT_FALSE(bodyOf(requests[0]).contains("demo123"));
    EXPECT_FALSE(bodyOf(requests[0]).contains("vip=1"));
    EXPECT_TRUE(requestLine(requests[1]).startsWith("POST /b/dll/userinfo.dll"));
    // From the second request on, the account key stands in for the typed name.
    EXPECT_TRUE(bodyOf(requests[1]).startsWith("userid=12X345&login=1&time="));

    // Read back with the session's token keys, which are needed to recover the remembered
    // password.
    const UserSettingsValues saved =
        readUserSettings(settingsFile(settingsPath()), share().session().tokenKeys(), folder());
    EXPECT_EQ(saved.login.userName, QStringLiteral("demo"));
    EXPECT_EQ(saved.login.serverIndex, 1);
    EXPECT_TRUE(saved.login.keepPassword);
    EXPECT_EQ(saved.login.password, QStringLiteral("demo123"));
    EXPECT_EQ(saved.login.knownUserNames, QStringList{QStringLiteral("demo")});
}

// The first row, whose address ends in /a/, stays selected, yet both requests go below /vip/: the
// prize button does not follow the server list.
TEST_F(LoginUnitTest, PrizeSignInGoesToTheVipAddressWithTheListedWebId)
{
    auto login = makeOfflineLogin();
    login->cbbUserName->setEditText(QStringLiteral("demo"));
    login->EditPassword->setText(QStringLiteral("demo123"));
    login->btnLoginVip->click();
    ASSERT_EQ(fakeService.posts().size(), 1);
    EXPECT_EQ(fakeService.posts()[0].url, server.url(QStringLiteral("/vip/dll/login.dll")));
    EXPECT_EQ(fakeService.posts()[0].userId, QStringLiteral("demo"));
    EXPECT_EQ(fakeService.field(0, QStringLiteral("webid")), QStringLiteral("7"));
    // This field sets the prize login apart; the free one is sent without vip=1.
    EXPECT_EQ(fakeService.field(0, QStringLiteral("vip")), QStringLiteral("1"));
    fakeService.reply(0, LoginOk);
    ASSERT_EQ(fakeService.posts().size(), 2);
    EXPECT_EQ(fakeService.posts()[1].url, server.url(QStringLiteral("/vip/dll/userinfo.dll")));
    fakeService.reply(1, ProfileOk);
    EXPECT_EQ(login->state(), LoginState::Done);
}

// Whatever goes wrong with the login reply, the window has to become usable again, show one
// message and leave the session without an account key.
TEST_F(LoginUnitTest, LoginReplyFailuresReturnToIdleWithTheirIcons)
{
    struct Case
    {
        QByteArray reply;
        int status;
        quint16 transportError;
        MessageIcon icon;
        QString text;
    };
    // Code 1 is an error and shows the text after the colon, which arrives in GBK. Code 2 also
    // shows its text, but as information, while a bare 0: or a reply without a colon is shown
    // whole. For failed transfers the body is ignored; a transport error adds its code and, if
    // there is one, the status: 7 with 404 gives two extra lines, 28 with 0 gives one.
    const Case cases[] = {
        {"1:\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3", 200, 0, MessageIcon::Error, QStringLiteral("密码错误")},
        {"2:closed", 200, 0, MessageIcon::Information, QStringLiteral("closed")},
        {"0:", 200, 0, MessageIcon::Information, QStringLiteral("0:")},
        {"x", 200, 0, MessageIcon::Information, QStringLiteral("x")},
        {"gone", 404, 0, MessageIcon::Information, QStringLiteral("与服务器通讯失败，请重新尝试本次操作!")},
        {"", 404, 7, MessageIcon::Information,
         QStringLiteral("与服务器通讯失败，请重新尝试本次操作!\r\n错误代码:7\r\n状态代码:404")},
        {"", 0, 28, MessageIcon::Information,
         QStringLiteral("与服务器通讯失败，请重新尝试本次操作!\r\n错误代码:28")},
    };
    for (const Case& c : cases) {
        // Clearing the recorder makes this row's login post number 0 again.
        fakeService.clear();
        fakes.messages.clear();
        auto login = makeOfflineLogin();
        login->cbbUserName->setEditText(QStringLiteral("demo"));
        login->EditPassword->setText(QStringLiteral("demo123"));
        login->btnLogin->click();
        ASSERT_EQ(fakeService.posts().size(), 1);
        EXPECT_EQ(fakeService.posts()[0].url, server.url(QStringLiteral("/a/dll/login.dll")));
        // Filled in by hand because the rows also vary the status and the transport error, not
        // just the body.
        ServiceReply reply;
        reply.errorCode = c.transportError;
        reply.statusCode = c.status;
        reply.body = c.reply;
        fakeService.complete(0, reply);
        EXPECT_EQ(login->state(), LoginState::Idle) << c.reply.constData();
        EXPECT_TRUE(login->btnLogin->isEnabled());
        EXPECT_FALSE(login->Progress->isVisibleTo(login.get()));
        ASSERT_EQ(fakes.messages.shown().size(), 1) << c.reply.constData();
        // Compares the beginning only, so text after the expected part would go unnoticed.
        EXPECT_TRUE(fakes.messages.lastText().startsWith(c.text)) << fakes.messages.lastText().toStdString();
        EXPECT_EQ(fakes.messages.shown()[0].icon, c.icon) << c.reply.constData();
        EXPECT_EQ(fakes.messages.shown()[0].caption, QStringLiteral("提示信息"));
        // The name is set when the sign-in starts and stays after a failure; the account key would
        // replace it only on success.
        EXPECT_EQ(share().session().userId(), QStringLiteral("demo"));
    }
    // Checked once after all rows: none of the failures may have written settings.
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

// The payload is marked as success and is valid JSON, but an array where an object is expected. It
// has to be refused before anything is stored or the profile is requested.
TEST_F(LoginUnitTest, UnreadableLoginPayloadSavesNothing)
{
    auto login = makeOfflineLogin();
    signInOffline(*login, "0:[1,2]");
    EXPECT_EQ(login->state(), LoginState::Idle);
    ASSERT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_FALSE(QFile::exists(settingsPath()));
    EXPECT_EQ(share().session().profile().CurrentGameId, 0);
    EXPECT_EQ(fakeService.posts().size(), 1);
}

// The login itself has succeeded by now, so its results are kept although the window returns to
// Idle: the account key in the session and the user in the settings file.
TEST_F(LoginUnitTest, ProfileFailureKeepsTheSavedSettingsAndTheAccountKey)
{
    auto login = makeOfflineLogin();
    signInOffline(*login, LoginOk);
    ASSERT_EQ(fakeService.posts().size(), 2);
    EXPECT_EQ(fakeService.posts()[1].url, server.url(QStringLiteral("/a/dll/userinfo.dll")));
    EXPECT_EQ(fakeService.posts()[1].userId, QStringLiteral("12X345"));
    EXPECT_EQ(fakeService.field(1, QStringLiteral("login")), QStringLiteral("1"));
    fakeService.reply(1, "0:");
    EXPECT_EQ(login->state(), LoginState::Idle);
    ASSERT_EQ(fakes.messages.shown().size(), 1);
    EXPECT_EQ(fakes.messages.lastText(), QStringLiteral("0:"));
    // The same bare 0: counts as information when it answers the login request, but as an error
    // here.
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(share().session().userId(), QStringLiteral("12X345"));
    // The settings keep the typed name, not the account key, so that it can be offered at the next
    // start.
    EXPECT_EQ(settingsFile(settingsPath()).readString(QStringLiteral("User"), QStringLiteral("UserId"), {}),
              QStringLiteral("demo"));
    // The box for keeping the password was not ticked, so no entry may exist, not even an empty
    // one.
    EXPECT_FALSE(settingsFile(settingsPath()).valueExists(QStringLiteral("User"), QStringLiteral("Pass")));
}

// An entirely empty body completes the sign-in with no holdings, in contrast to a bare 0:, which
// is refused.
TEST_F(LoginUnitTest, EmptyProfileReplyIsAccepted)
{
    auto login = makeOfflineLogin();
    signInOffline(*login, LoginOk);
    ASSERT_EQ(fakeService.posts().size(), 2);
    fakeService.reply(1, "");
    EXPECT_EQ(login->state(), LoginState::Done) << fakes.messages.lastText().toStdString();
    EXPECT_TRUE(share().session().profile().Holdings.isEmpty());
}

TEST_F(LoginUnitTest, EnterStartsOneSignInOnly)
{
    auto login = makeOfflineLogin();
    login->cbbUserName->setEditText(QStringLiteral("demo"));
    login->EditPassword->setText(QStringLiteral("demo123"));
    pressKey(login->EditPassword, Qt::Key_Return);
    EXPECT_EQ(login->state(), LoginState::LoggingIn);
    // The name is changed so that a second sign-in would show in the session's user id, not just
    // in the number of posts.
    login->cbbUserName->setEditText(QStringLiteral("other"));
    pressKey(login->EditPassword, Qt::Key_Return);
    EXPECT_EQ(share().session().userId(), QStringLiteral("demo"));
    ASSERT_EQ(fakeService.posts().size(), 1);
    // The window is destroyed with its request still open; the late reply must neither reach it
    // nor lead to a profile request.
    login.reset();
    fakeService.reply(0, LoginOk);
    EXPECT_EQ(fakeService.posts().size(), 1);
    EXPECT_TRUE(fakes.messages.shown().isEmpty());
}

// Return in the name box must move the focus and not start a sign-in with the password still
// missing.
TEST_F(LoginUnitTest, EnterInTheNameBoxMovesToThePassword)
{
    auto login = makeLogin();
    login->show();
    login->cbbUserName->setFocus();
    // Sent to the line edit inside the combo box, because that is the widget that receives typed
    // keys.
    pressKey(login->cbbUserName->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(login->focusWidget(), login->EditPassword);
    EXPECT_EQ(login->state(), LoginState::Idle);
}

TEST_F(LoginUnitTest, EscapeClosesTheQuoteWindowAndCancels)
{
    // Gives the close request a window to find, registered by class name and then caption; the
    // request below is checked by class name.
    fakes.windows.addWindow(QStringLiteral("TMorlixeFlashHQ"), QStringLiteral("MorlixeFlashHQ"));
    auto login = makeOfflineLogin();
    login->cbbUserName->setEditText(QStringLiteral("demo"));
    login->EditPassword->setText(QStringLiteral("demo123"));
    login->btnLogin->click();
    ASSERT_EQ(fakeService.posts().size(), 1);
    pressKey(login.get(), Qt::Key_Escape);
    EXPECT_EQ(login->result(), QDialog::Rejected);
    EXPECT_EQ(login->state(), LoginState::Cancelled);
    ASSERT_EQ(fakes.windows.closeRequests().size(), 1);
    EXPECT_EQ(fakes.windows.closeRequests()[0].first, QStringLiteral("TMorlixeFlashHQ"));
    // Here the window still exists when the reply arrives, so the reply has to be dropped because
    // of the Cancelled state and not because the receiver is gone.
    fakeService.reply(0, LoginOk);
    EXPECT_TRUE(fakes.messages.shown().isEmpty()) << "a reply to a closed window is dropped";
    EXPECT_EQ(fakeService.posts().size(), 1);
}

// Three links are clicked but one address reaches the opener; the other two clicks must open
// nothing.
TEST_F(LoginUnitTest, LinksOpenOnlyWebAddresses)
{
    auto login = makeLogin();
    login->lbDownloadClick();
    login->lbForgotPasswordClick();
    login->lbRegisterClick();
    EXPECT_EQ(fakes.urls.opened(), QStringList{QStringLiteral("http://example.com/dl")});
}

// A new count replaces the earlier one, so 121 follows 120 without piling up in the text. A count
// of 0 leaves the plain name, and rows 2 and -1 lie outside the two servers and are ignored.
// Renaming a row must not move the selection.
TEST_F(LoginUnitTest, OnlineCountsNameTheServerAndKeepTheSelection)
{
    auto login = makeLogin();
    login->cbbServer->setCurrentIndex(1);
    login->onlineCount(1, 120);
    login->onlineCount(1, 121);
    login->onlineCount(0, 0);
    login->onlineCount(2, 5);
    login->onlineCount(-1, 5);
    EXPECT_EQ(login->cbbServer->itemText(1), QStringLiteral("北京：在线121人"));
    EXPECT_EQ(login->cbbServer->itemText(0), QStringLiteral("上海"));
    EXPECT_EQ(login->cbbServer->currentIndex(), 1);
}

TEST_F(LoginUnitTest, OnlineCountThreadsReportToTheWindow)
{
    server.setRoute("/a/client/online.asp", reply("MORLIX:120"));
    // The lower-case prefix is deliberate test input: the reply is not recognised, so the second
    // server keeps its plain name.
    server.setRoute("/b/client/online.asp", reply("morlix:7"));
    // Declared before the window so that it outlives it.
    WorkerThreads workers;
    auto login = makeLogin(&workers);
    // Ends when the threads are done or the first count shows, whichever comes first. The text is
    // waited for separately, as it may arrive after its thread has ended.
    ASSERT_TRUE(waitUntil(
        [&] { return workers.count() == 0 || login->cbbServer->itemText(0) != QStringLiteral("上海"); }));
    ASSERT_TRUE(
        waitUntil([&] { return login->cbbServer->itemText(0) == QStringLiteral("上海：在线120人"); }));
    EXPECT_EQ(login->cbbServer->itemText(1), QStringLiteral("北京"));
}

TEST_F(LoginUnitTest, CodeListComesFromTheCacheAtOnceAndFromTheServerLater)
{
    // The cached entry and the served one differ in their code, which shows where the current list
    // came from.
    writeFile(QStringLiteral("Code.xml"), "{text:'000001   平安银行PAYH',value:'000001'}\r\n");
    server.setRoute("/codes/ajax.xml", reply("{text:'600000   浦发银行PFYH',value:'600000'}"));
    WorkerThreads workers;
    auto login = makeLogin(&workers);
    // Checked before the event loop runs, so the entry can only stem from the cache file.
    ASSERT_EQ(share().stockDirectory().count(), 1);
    EXPECT_TRUE(share().stockDirectory().Items().first().startsWith("000001"));

    // value(0) gives an empty array if the list is empty, where first() would not be allowed.
    ASSERT_TRUE(waitUntil([&] { return share().stockDirectory().Items().value(0).startsWith("600000"); }));
    // The served list replaces the cached one; merging them would give 2.
    EXPECT_EQ(share().stockDirectory().count(), 1);
}

// The first window is gone before the second is made, so what the second shows has to come from
// the saved settings.
TEST_F(LoginUnitTest, RememberedPasswordIsShownAgain)
{
    {
        auto login = makeOfflineLogin();
        login->cbKeepPassword->setChecked(true);
        login->cbbUserName->setEditText(QStringLiteral("demo"));
        // The spaces around the password are dropped on the way, as the second window shows
        // demo123 without them.
        login->EditPassword->setText(QStringLiteral(" demo123 "));
        login->btnLogin->click();
        fakeService.reply(0, LoginOk);
        ASSERT_EQ(fakeService.posts().size(), 2);
        fakeService.reply(1, ProfileOk);
        ASSERT_EQ(login->state(), LoginState::Done);
    }
    auto again = makeOfflineLogin();
    EXPECT_EQ(again->cbbUserName->currentText(), QStringLiteral("demo"));
    EXPECT_TRUE(again->cbKeepPassword->isChecked());
    EXPECT_EQ(again->EditPassword->text(), QStringLiteral("demo123"));
    // With name and password both filled in, the focus starts in the password box, where Return
    // signs in.
    EXPECT_EQ(again->focusWidget(), again->EditPassword);
}

} // namespace morlix::test
