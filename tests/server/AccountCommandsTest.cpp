/*
 * Runs the admin commands as processes of their own beside the contest server and checks through
 * the web client and the track link what a contestant then sees. The first test starts and stops
 * its own servers, because it compares folders with and without demo accounts. The others use the
 * server of the shared fixture and add accounts under names of their own. Commands and server meet
 * only in the stored data, so a change made by a command must reach sessions and links that are
 * already open.
 */
#include "ContestClient.h"
#include "ServerFixture.h"
#include "ServerProcess.h"
#include "TrackClient.h"

#include "common/GbkCodec.h"
#include "protocol/TrackProtocol.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Compared with the whole decoded reply, so the refusal mark "1:" is part of the text.
const QString disabledText = QStringLiteral("1:该帐号已被停用，请与比赛管理员联系。");

// Returns what the command printed even when it failed, since the tests also read the messages of
// refused commands. The exit code is handed over only to callers that ask for it, and `input`
// becomes the command's standard input, which it reads where an argument is "-".
QString adminOutput(const ServerProcess& server, const QStringList& arguments, int* code = nullptr,
                    const QByteArray& input = {})
{
    QString output;
    const int exitCode = server.admin(arguments, &output, input);
    if (code)
        *code = exitCode;
    return output;
}

// The site, the site id and the contest flag have to fit together, so they are chosen as one: a
// prize sign-in goes to "vip" with id 2, a free one to "site1" with id 1. A mismatch would be
// refused for that reason and hide what the test is asking about the account.
QByteArray loginBody(ContestClient& client, const QByteArray& name, const QByteArray& password,
                     bool vip = false)
{
    return vip ? client.login(QStringLiteral("vip"), name, password, 2, true).body
               : client.login(QStringLiteral("site1"), name, password, 1, false).body;
}

// A file of `count` contestants named PREFIX0, PREFIX1, ...
QString writeContestants(const QTemporaryDir& dir, const QString& prefix, int count)
{
    QByteArray text = "name,password,nickname,contest\r\n";
    // Even numbers go to the free contest and odd ones to the prize contest; with the prefix
    // "flow", n = 1 gives "flow1,pw1,Player 1,prize".
    for (int n = 0; n < count; ++n)
        text += (prefix + QString::number(n)).toLatin1() + ",pw" + QByteArray::number(n) + ",Player " +
                QByteArray::number(n) + (n % 2 ? ",prize\r\n" : ",free\r\n");
    const QString path = dir.filePath(prefix + QStringLiteral(".csv"));
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    return path;
}

TEST(AccountCommandTest, OnlyDemoFoldersHaveKnownPasswordsAndTheServerWarnsOfThem)
{
    ServerProcess plain;
    // Has to come before start(), so that the server's first run already goes without the demo
    // accounts.
    plain.setDemoAccounts(false);
    ASSERT_TRUE(plain.start()) << plain.errors().toStdString();
    ContestClient client(plain.baseUrl());
    ASSERT_TRUE(client.loadKeys());
    // vipdemo is tried in the prize contest, the others in the free one, so that a refusal does
    // not come from the wrong contest.
    for (const char* name : {"demo", "vipdemo", "expert", "robot"})
        EXPECT_TRUE(loginBody(client, name, "demo123", qstrcmp(name, "vipdemo") == 0).startsWith("1:"))
            << name;
    // One account is left, robot, and the loop above has shown that the known password does not
    // open it.
    const QString listed = adminOutput(plain, {QStringLiteral("list-accounts")});
    EXPECT_TRUE(listed.contains(QStringLiteral("robot")) && listed.contains(QStringLiteral("1 accounts")))
        << listed.toStdString();
    // The server is stopped before its error output is searched, so that the check for an absent
    // text covers the whole run.
    plain.stop();
    EXPECT_FALSE(plain.errorOutput().contains(QStringLiteral("demo123")));

    ServerProcess demo;
    ASSERT_TRUE(demo.start()) << demo.errors().toStdString();
    demo.stop();
    EXPECT_TRUE(
        demo.errorOutput().contains(QStringLiteral("demo accounts demo, vipdemo, expert still sign in")))
        << demo.errorOutput().toStdString();
    // Both commands run while the server is stopped. Disabling demo and giving vipdemo a new
    // password takes the two out of the warning in different ways, so the next start must name
    // expert alone.
    ASSERT_EQ(demo.admin({QStringLiteral("disable"), QStringLiteral("demo")}), 0);
    ASSERT_EQ(demo.admin({QStringLiteral("reset-password"), QStringLiteral("vipdemo"), QStringLiteral("-")},
                         nullptr, "n3w-Secret\n"),
              0);
    ASSERT_TRUE(demo.start()) << demo.errors().toStdString();
    demo.stop();
    EXPECT_TRUE(demo.errorOutput().contains(QStringLiteral("demo accounts expert still sign in")))
        << demo.errorOutput().toStdString();
}

// Adds to the shared server a temporary folder for import files and short forms of the sign-in and
// the account request.
class AccountCommandServerTest : public SharedServerTest
{
protected:
    void SetUp() override
    {
        SharedServerTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Gives the account key found in the reply after "0:". A refused sign-in is recorded as a
    // failure and gives an empty key, but the test goes on, so a caller that cannot do without the
    // key has to check it.
    QByteArray signIn(const QByteArray& name, const QByteArray& password)
    {
        const QByteArray body = loginBody(client(), name, password);
        EXPECT_TRUE(body.startsWith("0:")) << fromGbk(body).toStdString();
        return body.startsWith("0:") ? ContestClient::accountKeyOf(body.mid(2)) : QByteArray();
    }
    // The key is handed to the client and also sent as the userid field. `fields` is appended as
    // it stands and must therefore begin with "&".
    HttpReply request(const QByteArray& endpoint, const QByteArray& key, const QByteArray& fields = {})
    {
        return client().request(QStringLiteral("site1"), endpoint, key, "userid=" + key + fields);
    }

    QTemporaryDir m_dir;
};

TEST_F(AccountCommandServerTest, AnImportWithABadLineAddsNothingAndNamesTheLine)
{
    QFile file(m_dir.filePath(QStringLiteral("class.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // GBK, as a spreadsheet on a Chinese system saves it; line 3's name is taken by a demo account.
    file.write(toGbk(u"stu1,pw-one,学生一,free\nstu2,pw-two,学生二,prize\ndemo,pw,演示,free\n"));
    // QFile buffers its writes, so the file is closed before another process reads it.
    file.close();
    int code = 0;
    QString output = adminOutput(server(), {QStringLiteral("import-accounts"), file.fileName()}, &code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains(QStringLiteral("line 3: the name demo is taken"))) << output.toStdString();
    // stu1 stands before the bad line, so its absence shows that good lines are not kept when a
    // later one fails.
    EXPECT_FALSE(adminOutput(server(), {QStringLiteral("list-accounts")}).contains(QStringLiteral("stu1")));
    EXPECT_TRUE(loginBody(client(), "stu1", "pw-one").startsWith("1:"));

    // The file without its bad line, on standard input this time.
    output = adminOutput(server(), {QStringLiteral("import-accounts"), QStringLiteral("-")}, &code,
                         toGbk(u"stu1,pw-one,学生一,free\nstu2,pw-two,学生二,prize\n"));
    ASSERT_EQ(code, 0) << output.toStdString();
    EXPECT_FALSE(signIn("stu1", "pw-one").isEmpty());
    // stu2 was imported for the prize contest and can only be tried there. Its sign-in and the
    // listing below also show that GBK text arrives whole through standard input.
    EXPECT_TRUE(loginBody(client(), "stu2", "pw-two", true).startsWith("0:"));
    const QString listed = adminOutput(server(), {QStringLiteral("list-accounts"), QStringLiteral("--csv")});
    EXPECT_TRUE(listed.contains(QStringLiteral("stu2,学生二,prize,"))) << listed.toStdString();
}

TEST_F(AccountCommandServerTest, ADisabledAccountCannotSignInOrTradeAndComesBackWhenEnabled)
{
    // The "-" makes the command read the password from standard input. The line end is not part of
    // it, as the sign-in with "pw-dis1" shows.
    ASSERT_EQ(server().admin({QStringLiteral("add-account"), QStringLiteral("dis1"), QStringLiteral("-")},
                             nullptr, "pw-dis1\n"),
              0);
    for (const QStringList& command :
         {QStringList{QStringLiteral("grant-tracking"), QStringLiteral("dis1")},
          QStringList{QStringLiteral("follow"), QStringLiteral("dis1"), QStringLiteral("expert")}})
        ASSERT_EQ(server().admin(command), 0);
    const QByteArray key = signIn("dis1", "pw-dis1");
    const HttpReply order = request(
        "wt.dll", key,
        "&msg=" + ContestClient::restingBuy(client().buyMessage("600000", QStringLiteral("浦发银行"))));
    ASSERT_TRUE(order.body.startsWith("0:")) << fromGbk(order.body).toStdString();
    // The contract number is kept so that the same order can be looked for after the account has
    // been disabled and enabled.
    const QByteArray contract = ContestClient::contractOf(order.body);
    TrackClient link(server().trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(link.login(key, 1))->Type, ptLoginOk);

    ASSERT_EQ(server().admin({QStringLiteral("disable"), QStringLiteral("dis1")}), 0);
    // The key dates from before the command, so the account's state must be checked on every
    // request and not only at sign-in.
    EXPECT_EQ(fromGbk(request("money.dll", key).body), disabledText);
    EXPECT_EQ(
        fromGbk(
            request("wt.dll", key, "&msg=" + client().buyMessage("600000", QStringLiteral("浦发银行"))).body),
        disabledText);
    EXPECT_EQ(fromGbk(loginBody(client(), "dis1", "pw-dis1")), disabledText);
    EXPECT_TRUE(loginBody(client(), "dis1", "wrong").startsWith("1:"));
    EXPECT_NE(fromGbk(loginBody(client(), "dis1", "wrong")), disabledText) << "only the password tells";
    // The server sees the change made by another process at its next sweep of the links.
    QDeadlineTimer deadline(15000);
    QByteArray refusal;
    // An empty packet means that nothing has come yet, so the link is asked again until the
    // refusal arrives or 15 seconds are over.
    while (refusal.isEmpty() && !deadline.hasExpired())
        refusal = link.packet();
    EXPECT_EQ(TrackHeader::fromBytes(refusal)->Type, ptBlacklisted);
    EXPECT_TRUE(link.closedByServer());
    const QString rank = fromGbk(client().get(QStringLiteral("site1/rank.html?group=0")).body);
    EXPECT_TRUE(rank.contains(QStringLiteral("停用"))) << "the ranking marks it";
    EXPECT_TRUE(adminOutput(server(), {QStringLiteral("list-accounts")}).contains(QStringLiteral(" yes")));

    ASSERT_EQ(server().admin({QStringLiteral("enable"), QStringLiteral("dis1")}), 0);
    // Signs in anew and uses the new key, since the old session is not expected to come back.
    const QByteArray again = signIn("dis1", "pw-dis1");
    const HttpReply open = request("entrust.dll", again, "&type=0");
    ASSERT_TRUE(open.body.startsWith("0:")) << fromGbk(open.body).toStdString();
    EXPECT_TRUE(open.body.contains(contract)) << "its resting order stayed in the book";
    EXPECT_FALSE(fromGbk(client().get(QStringLiteral("site1/rank.html?group=0")).body)
                     .contains(QStringLiteral("停用")));
}

TEST_F(AccountCommandServerTest, PasswordsComeFromStandardInputAndMistakesAreRefused)
{
    // add-account does take a password as an argument, unlike reset-password below.
    ASSERT_EQ(
        server().admin({QStringLiteral("add-account"), QStringLiteral("pwuser"), QStringLiteral("first-pw")}),
        0);
    int code = 0;
    adminOutput(server(),
                {QStringLiteral("reset-password"), QStringLiteral("pwuser"), QStringLiteral("given")}, &code);
    EXPECT_NE(code, 0) << "a password on the command line is refused";
    adminOutput(server(), {QStringLiteral("reset-password"), QStringLiteral("nobody"), QStringLiteral("-")},
                &code, "x-pw\n");
    EXPECT_NE(code, 0);
    // A lone line end leaves nothing once it is cut off, so the password counts as empty.
    adminOutput(server(), {QStringLiteral("reset-password"), QStringLiteral("pwuser"), QStringLiteral("-")},
                &code, "\n");
    EXPECT_NE(code, 0) << "an empty password";
    ASSERT_EQ(
        server().admin({QStringLiteral("reset-password"), QStringLiteral("pwuser"), QStringLiteral("-")},
                       nullptr, "second-pw\n"),
        0);
    // The refused attempts above must not have touched the account; after the accepted one the
    // first password is void and only the second signs in.
    EXPECT_TRUE(loginBody(client(), "pwuser", "first-pw").startsWith("1:"));
    EXPECT_FALSE(signIn("pwuser", "second-pw").isEmpty());
    ASSERT_EQ(server().admin({QStringLiteral("set-password"), QStringLiteral("pwuser"), QStringLiteral("-")},
                             nullptr, "third-pw\n"),
              0);
    EXPECT_FALSE(signIn("pwuser", "third-pw").isEmpty());
    for (const char* command : {"disable", "enable"})
        EXPECT_NE(server().admin({QString::fromLatin1(command), QStringLiteral("nobody")}), 0) << command;
    EXPECT_NE(
        server().admin({QStringLiteral("import-accounts"), m_dir.filePath(QStringLiteral("missing.csv"))}),
        0);
}

// The import's writes share the store with the orders; every order placed meanwhile is taken.
TEST_F(AccountCommandServerTest, OrdersPlacedDuringAnImportAreAllAcknowledged)
{
    // 500 accounts keep the import busy long enough for orders to fall into it.
    const QString path = writeContestants(m_dir, QStringLiteral("flow"), 500);
    const QByteArray key = signIn("demo", "demo123");
    const QByteArray buy =
        ContestClient::restingBuy(client().buyMessage("600000", QStringLiteral("浦发银行")));
    // Returns while the command is still running, which is what lets the loop below trade at the
    // same time.
    const std::unique_ptr<QProcess> import = server().startAdmin({QStringLiteral("import-accounts"), path});
    int orders = 0;
    // A wait of 0 milliseconds only asks whether the import has ended, so the orders follow each
    // other without a pause.
    while (!import->waitForFinished(0)) {
        const HttpReply placed = request("wt.dll", key, "&msg=" + buy);
        ASSERT_TRUE(placed.body.startsWith("0:")) << fromGbk(placed.body).toStdString();
        // Each order is cancelled by its contract number straight away, so open orders do not pile
        // up on the account however many rounds there are. The cancel is a write of its own, hence
        // two are counted per round.
        const HttpReply cancelled =
            request("wt.dll", key, "&msg=d,600000,,,,1.00,100," + ContestClient::contractOf(placed.body));
        ASSERT_TRUE(cancelled.body.startsWith("0:")) << fromGbk(cancelled.body).toStdString();
        orders += 2;
    }
    EXPECT_EQ(import->exitCode(), 0) << import->readAll().toStdString();
    // Without this the test would pass with nothing checked if the import ended before the first
    // order.
    EXPECT_GT(orders, 0);
    // The names count from 0, so flow499 is the last of the 500.
    EXPECT_TRUE(adminOutput(server(), {QStringLiteral("list-accounts")}).contains(QStringLiteral("flow499")));
}

} // namespace
} // namespace morlix::test
