/*
 * Runs a real server process to check that orders, account keys and sessions outlive a restart,
 * and that admin commands change the contest while the server is serving it. The tests work from
 * two sides, over HTTP with ContestClient and through server.admin, and look for the effect of a
 * command in the answers to later requests. A command reports failure with a nonzero result, a
 * request with a body that starts with 1: where success has 0:.
 */
#include "ContestClient.h"
#include "ServerProcess.h"

#include "common/GbkCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Signs in at site1 and cuts the account key out of the reply. A refused sign-in fails the calling
// test without stopping it and gives an empty key, which a caller can test for.
QByteArray keyAfterLogin(ContestClient& client, const QByteArray& name, const QByteArray& password)
{
    const HttpReply reply = client.login(QStringLiteral("site1"), name, password, 1, false);
    EXPECT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
    return reply.body.startsWith("0:") ? ContestClient::accountKeyOf(reply.body.mid(2)) : QByteArray();
}

TEST(PersistenceTest, OrdersKeysAndSessionsSurviveARestart)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    // Declared outside the block because they are compared after the restart, when the first
    // client is gone.
    QByteArray configBefore;
    QByteArray key;
    {
        // This client ends with the block, so what is found after the restart comes from the
        // server and not from state the client kept.
        ContestClient client(server.baseUrl());
        ASSERT_TRUE(client.loadKeys());
        configBefore = client.get(QStringLiteral("config.ini")).body;
        key = keyAfterLogin(client, "demo", "demo123");
        const QByteArray message = client.buyMessage("600036", QStringLiteral("招商银行"));
        const HttpReply order = client.request(QStringLiteral("site1"), "wt.dll", key,
                                               "userid=" + key + "&username=demo&teamid=1&msg=" + message);
        ASSERT_TRUE(order.body.startsWith("0:")) << fromGbk(order.body).toStdString();
    }

    ASSERT_TRUE(server.restart()) << server.errors().toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_TRUE(client.loadKeys());
    const QByteArray configAfter = client.get(QStringLiteral("config.ini")).body;
    // Compares from [Token] to the end, so the part before it may differ. Without that section
    // indexOf gives -1, and mid then returns the whole text.
    const auto tokenSection = [](const QByteArray& config) { return config.mid(config.indexOf("[Token]")); };
    EXPECT_EQ(tokenSection(configAfter), tokenSection(configBefore));

    // The session of before the restart still counts, and the order is still listed.
    const HttpReply entrusts =
        client.request(QStringLiteral("site1"), "entrust.dll", key, "userid=" + key + "&type=0");
    ASSERT_TRUE(entrusts.body.startsWith("0:")) << fromGbk(entrusts.body).toStdString();
    EXPECT_TRUE(entrusts.body.contains("600036"));
    // A new sign-in gives the same key, so the key belongs to the account and not to one session
    // or one run of the server.
    EXPECT_EQ(keyAfterLogin(client, "demo", "demo123"), key);
}

TEST(AdminCommandTest, AccountsAndPasswordsChangeWhileTheServerRuns)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_TRUE(client.loadKeys());

    QString output;
    ASSERT_EQ(
        server.admin({QStringLiteral("add-account"), QStringLiteral("newbie"), QStringLiteral("pw12345")},
                     &output),
        0)
        << output.toStdString();
    // No restart lies between the command and this sign-in, so the running server must see the new
    // account in its store.
    const QByteArray key = keyAfterLogin(client, "newbie", "pw12345");
    // Signing in does not show that the account can be used, so its money is asked for as well.
    EXPECT_TRUE(
        client.request(QStringLiteral("site1"), "money.dll", key, "userid=" + key).body.startsWith("0:"));

    ASSERT_EQ(
        server.admin({QStringLiteral("set-password"), QStringLiteral("newbie"), QStringLiteral("other99")},
                     &output),
        0)
        << output.toStdString();
    // Both halves count: the old password must stop working and the new one must start.
    EXPECT_TRUE(client.login(QStringLiteral("site1"), "newbie", "pw12345", 1, false).body.startsWith("1:"));
    EXPECT_TRUE(client.login(QStringLiteral("site1"), "newbie", "other99", 1, false).body.startsWith("0:"));

    ASSERT_EQ(server.admin({QStringLiteral("add-account"), QStringLiteral("prize2"),
                            QStringLiteral("pw12345"), QStringLiteral("--vip")}),
              0);
    EXPECT_TRUE(client.login(QStringLiteral("vip"), "prize2", "pw12345", 2, true).body.startsWith("0:"));

    // For these commands just the result is checked, not what they change.
    for (const char* command : {"blacklist", "grant-tracking", "revoke-tracking", "make-expert"})
        EXPECT_EQ(server.admin({QString::fromLatin1(command), QStringLiteral("newbie")}, &output), 0)
            << command;
    EXPECT_EQ(server.admin({QStringLiteral("advance-day")}, &output), 0) << output.toStdString();
    EXPECT_EQ(server.admin({QStringLiteral("set-clock"), QStringLiteral("now")}, &output), 0)
        << output.toStdString();

    // Mistakes are reported, not carried out.
    EXPECT_NE(
        server.admin({QStringLiteral("add-account"), QStringLiteral("newbie"), QStringLiteral("again")}), 0);
    // The failures differ in kind: newbie above is already taken, nobody is not an account, and
    // tomorrow is not a time the command accepts.
    EXPECT_NE(server.admin({QStringLiteral("blacklist"), QStringLiteral("nobody")}), 0);
    EXPECT_NE(server.admin({QStringLiteral("set-clock"), QStringLiteral("tomorrow")}), 0);
    EXPECT_NE(server.admin({QStringLiteral("no-such-command")}), 0);
    EXPECT_NE(server.admin({QStringLiteral("add-account"), QStringLiteral("bad name"), QStringLiteral("pw")}),
              0);
}

TEST(AdminCommandTest, AFolderWithoutAContestIsRefusedAndNotMade)
{
    // Not started yet, so there is no contest when the first command runs.
    ServerProcess server;
    QString output;
    EXPECT_NE(
        server.admin({QStringLiteral("add-account"), QStringLiteral("early"), QStringLiteral("pw12345")},
                     &output),
        0);
    // With a file as the store the command finds no database and must leave the folder unmade. On
    // PostgreSQL the database exists but is empty of a contest, so the message differs and there
    // is no folder to check.
    if (!TestStore::onPostgres()) {
        EXPECT_TRUE(output.contains(QStringLiteral("No contest database"))) << output.toStdString();
        EXPECT_FALSE(QFileInfo::exists(server.dataDir())) << "a mistyped --data makes no folder";
    } else {
        EXPECT_TRUE(output.contains(QStringLiteral("holds no contest"))) << output.toStdString();
    }
    // The same command succeeds once the server has started, so it is the start that sets up the
    // contest.
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    EXPECT_EQ(
        server.admin({QStringLiteral("add-account"), QStringLiteral("early"), QStringLiteral("pw12345")}), 0);
}

TEST(AdminCommandTest, ABatchRunsItsLinesInOrderAndStopsAtTheFirstFailure)
{
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    QTemporaryDir folder;
    QFile batch(folder.filePath(QStringLiteral("accounts.txt")));
    ASSERT_TRUE(batch.open(QIODevice::WriteOnly));
    batch.write("# a class of two\n"
                "add-account ann pw12345 --nick \"Ann Lee\"\n"
                "\n"
                "add-account bob pw12345\n"
                "follow bob nobody\n"
                "add-account cid pw12345\n");
    // Closing writes out what is still buffered; the command opens the file by name and would
    // otherwise find it incomplete.
    batch.close();

    QString output;
    EXPECT_NE(server.admin({QStringLiteral("batch"), batch.fileName()}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("Line 5 (follow): No account named nobody")))
        << output.toStdString();
    ContestClient client(server.baseUrl());
    ASSERT_TRUE(client.loadKeys());
    // Lines before the failure keep their effect: ann and bob can sign in, so a batch is not
    // undone as a whole.
    EXPECT_FALSE(keyAfterLogin(client, "ann", "pw12345").isEmpty());
    EXPECT_FALSE(keyAfterLogin(client, "bob", "pw12345").isEmpty());
    // cid stands after the failing line, so that account was not made.
    EXPECT_TRUE(client.login(QStringLiteral("site1"), "cid", "pw12345", 1, false).body.startsWith("1:"));
}

} // namespace
} // namespace morlix::test
