/*
 * Checks the values a new GlobalShare starts with, the service address a session derives from its
 * server, and how initialiseModules turns a config file into the site's url list and the session's
 * token keys. The ModuleInit tests write config.ini to a temporary folder, run initialiseModules
 * and read the results back through the share. A missing or bad key table does not stop the
 * initialisation: it leaves the keys invalid, and the error appears when a token is to be
 * encrypted.
 */
#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// The folder passed to the constructor comes back as the start of the default sound file path.
TEST(GlobalShare, StartsWithTheDocumentedValues)
{
    GlobalShare share(QStringLiteral("/opt/morlix"));
    EXPECT_TRUE(share.site().title().isEmpty());
    EXPECT_TRUE(share.site().urls().isEmpty());
    EXPECT_TRUE(share.site().noticeLines().isEmpty());
    const SessionState& session = share.session();
    // The server list is a pointer that is null in a new session, so code reading it early has to
    // expect that.
    EXPECT_EQ(session.servers(), nullptr);
    EXPECT_TRUE(session.serverUrl().isEmpty());
    EXPECT_TRUE(session.userId().isEmpty());
    EXPECT_EQ(session.profile().DigitalId, 0);
    EXPECT_TRUE(session.profile().Holdings.isEmpty());
    EXPECT_FALSE(session.tokenKeys().isValid());
    EXPECT_FALSE(share.quoteSources().loaded());
    EXPECT_EQ(share.quoteSources().choice().current().index, 0);
    EXPECT_TRUE(share.quoteSources().choice().current().url.isEmpty());
    EXPECT_EQ(share.quoteSources().intervalMs(), 6000);
    const ProgramOptions& options = share.options();
    EXPECT_TRUE(options.confirmOrders);
    // Windows virtual-key codes of F2, F3, F8, F4, F7 and F6.
    EXPECT_EQ(options.hotKeys.buy, 0x71);
    EXPECT_EQ(options.hotKeys.sale, 0x72);
    EXPECT_EQ(options.hotKeys.unlist, 0x77);
    EXPECT_EQ(options.hotKeys.userInfo, 0x73);
    EXPECT_EQ(options.hotKeys.todayEntrust, 0x76);
    EXPECT_EQ(options.hotKeys.todayDeal, 0x75);
    EXPECT_TRUE(options.needSound);
    EXPECT_EQ(options.soundFile, QStringLiteral("/opt/morlix/Sounds/msg.wav"));
    // The timeout is three heartbeat intervals long: 3 * 60000 = 180000 ms.
    EXPECT_EQ(share.timing().heartbeatIntervalMs, 60000);
    EXPECT_EQ(share.timing().noHeartbeatTimeoutMs, 180000);
    EXPECT_EQ(share.stockDirectory().count(), 0);
}

// The service address is the server address with "dll/" appended. The server address here already
// ends in a slash, so the two parts join directly.
TEST(SessionState, TheServiceFolderLiesBelowTheChosenServer)
{
    SessionState session;
    session.chooseServer(QStringLiteral("http://c:8/vip/"));
    EXPECT_EQ(session.serverUrl(), QStringLiteral("http://c:8/vip/"));
    EXPECT_EQ(session.serviceUrl(), QStringLiteral("http://c:8/vip/dll/"));
}

class ModuleInit : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Opening for writing alone replaces earlier content, and the destructor closes the file
    // before the caller uses the returned path. EXPECT is used because ASSERT cannot appear in a
    // function that returns a value.
    QString writeConfig(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Builds a valid table of ten entries, Key0=abcd0 to Key9=abcd9, with five characters in each
    // key.
    static QByteArray tokenSection()
    {
        QByteArray text = "[Token]\n";
        for (int n = 0; n < 10; ++n)
            text += "Key" + QByteArray::number(n) + "=abcd" + QByteArray::number(n) + "\n";
        return text;
    }

    QTemporaryDir m_dir;
    // Its folder has nothing to do with m_dir, because the config path is handed to
    // initialiseModules separately.
    GlobalShare m_share{QStringLiteral("/p")};
};

// Blanks around the equals sign and comment lines disappear from the list, while the entries keep
// their file order. Only the first equals sign separates name and value, so "a=1&b=2" in the
// register address survives.
TEST_F(ModuleInit, FillsUrlListAndTokenKeys)
{
    const QString path = writeConfig(";Morlix client config\n"
                                     "[App]\nCompany=x\n"
                                     "[url]\n"
                                     "homepage = http://www.example/\n"
                                     "; a comment\n"
                                     "register=http://www.example/reg?a=1&b=2\n"
                                     "[server]\ncount=0\n" +
                                     tokenSection());
    initialiseModules(m_share.site(), m_share.session(), path);
    EXPECT_EQ(m_share.site().urls(),
              (QStringList{QStringLiteral("homepage=http://www.example/"),
                           QStringLiteral("register=http://www.example/reg?a=1&b=2")}));
    ASSERT_TRUE(m_share.session().tokenKeys().isValid())
        << m_share.session().tokenKeys().error().toStdString();
    EXPECT_EQ(m_share.session().tokenKeys().key(3), QByteArray("abcd3"));
    // Encrypting and decrypting with the same table must return the original text, which shows
    // that the loaded keys can be used and not merely that they were accepted.
    const auto token = EncryptToken(m_share.session().tokenKeys(), "pw");
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(*DecryptToken(m_share.session().tokenKeys(), *token), QByteArray("pw"));
}

TEST_F(ModuleInit, MissingFileOrSectionLeavesUrlListEmpty)
{
    initialiseModules(m_share.site(), m_share.session(), m_dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_TRUE(m_share.site().urls().isEmpty());
    EXPECT_FALSE(m_share.session().tokenKeys().isValid());
    EXPECT_FALSE(EncryptToken(m_share.session().tokenKeys(), "pw").ok());

    // The same share is initialised again, this time with keys but no url section. The keys turn
    // valid, so the earlier failed run does not stick.
    initialiseModules(m_share.site(), m_share.session(), writeConfig("[App]\nCompany=x\n" + tokenSection()));
    EXPECT_TRUE(m_share.site().urls().isEmpty());
    EXPECT_TRUE(m_share.session().tokenKeys().isValid());
}

TEST_F(ModuleInit, BadKeyTableIsReportedAtUse)
{
    QByteArray config = tokenSection();
    // Shortens one key from five characters to three. This single entry makes the whole table
    // invalid, yet the url list is still filled, and the later error names Key6.
    config.replace("Key6=abcd6\n", "Key6=abc\n");
    // The section is written in capitals here and in small letters in the test above, and both
    // must be found.
    initialiseModules(m_share.site(), m_share.session(), writeConfig("[URL]\nhelp=http://h/\n" + config));
    EXPECT_EQ(m_share.site().urls(), QStringList{QStringLiteral("help=http://h/")});
    ASSERT_FALSE(m_share.session().tokenKeys().isValid());
    const auto token = EncryptToken(m_share.session().tokenKeys(), "pw");
    ASSERT_FALSE(token.ok());
    EXPECT_TRUE(token.error().contains(QStringLiteral("Key6")));
}

} // namespace
} // namespace morlix::test
