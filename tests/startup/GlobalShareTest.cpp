#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(GlobalShare, StartsWithTheDocumentedValues)
{
    const GlobalShare share(QStringLiteral("/opt/morlix"));
    EXPECT_TRUE(share.AppTitle.isEmpty());
    EXPECT_TRUE(share.UrlList.isEmpty());
    EXPECT_TRUE(share.NoticeLines.isEmpty());
    EXPECT_TRUE(share.HoldingCodes.isEmpty());
    EXPECT_EQ(share.ServerList, nullptr);
    EXPECT_EQ(share.QuoteServerList, nullptr);
    EXPECT_EQ(share.QuoteServer.current().index, 0);
    EXPECT_TRUE(share.QuoteServer.current().url.isEmpty());
    EXPECT_TRUE(share.UserId.isEmpty());
    EXPECT_EQ(share.UserProfile.DigitalId, 0);
    EXPECT_TRUE(share.UserProfile.Holdings.isEmpty());
    EXPECT_EQ(share.QuoteWindowHandle, 0u);
    EXPECT_TRUE(share.Options.confirmOrders);
    // Windows virtual-key codes of F2, F3, F8, F4, F7 and F6.
    EXPECT_EQ(share.Options.hotKeys.buy, 0x71);
    EXPECT_EQ(share.Options.hotKeys.sale, 0x72);
    EXPECT_EQ(share.Options.hotKeys.unlist, 0x77);
    EXPECT_EQ(share.Options.hotKeys.userInfo, 0x73);
    EXPECT_EQ(share.Options.hotKeys.todayEntrust, 0x76);
    EXPECT_EQ(share.Options.hotKeys.todayDeal, 0x75);
    EXPECT_EQ(share.QuoteInterval, 6000);
    EXPECT_TRUE(share.Options.needSound);
    EXPECT_EQ(share.Options.soundFile, QStringLiteral("/opt/morlix/Sounds/msg.wav"));
    EXPECT_EQ(share.Timing.heartbeatIntervalMs, 60000);
    EXPECT_EQ(share.Timing.noHeartbeatTimeoutMs, 180000);
    EXPECT_FALSE(share.TokenKeys.isValid());
}

class ModuleInit : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString writeConfig(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("config.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray tokenSection()
    {
        QByteArray text = "[Token]\n";
        for (int n = 0; n < 10; ++n)
            text += "Key" + QByteArray::number(n) + "=abcd" + QByteArray::number(n) + "\n";
        return text;
    }

    QTemporaryDir m_dir;
    GlobalShare m_share{QStringLiteral("/p")};
};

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
    initialiseModules(m_share, path);
    EXPECT_EQ(m_share.UrlList, (QStringList{QStringLiteral("homepage=http://www.example/"),
                                            QStringLiteral("register=http://www.example/reg?a=1&b=2")}));
    ASSERT_TRUE(m_share.TokenKeys.isValid()) << m_share.TokenKeys.error().toStdString();
    EXPECT_EQ(m_share.TokenKeys.key(3), QByteArray("abcd3"));
    const auto token = EncryptToken(m_share.TokenKeys, "pw");
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(*DecryptToken(m_share.TokenKeys, *token), QByteArray("pw"));
}

TEST_F(ModuleInit, MissingFileOrSectionLeavesUrlListEmpty)
{
    initialiseModules(m_share, m_dir.filePath(QStringLiteral("absent.ini")));
    EXPECT_TRUE(m_share.UrlList.isEmpty());
    EXPECT_FALSE(m_share.TokenKeys.isValid());
    EXPECT_FALSE(EncryptToken(m_share.TokenKeys, "pw").ok());

    initialiseModules(m_share, writeConfig("[App]\nCompany=x\n" + tokenSection()));
    EXPECT_TRUE(m_share.UrlList.isEmpty());
    EXPECT_TRUE(m_share.TokenKeys.isValid());
}

TEST_F(ModuleInit, BadKeyTableIsReportedAtUse)
{
    QByteArray config = tokenSection();
    config.replace("Key6=abcd6\n", "Key6=abc\n");
    initialiseModules(m_share, writeConfig("[URL]\nhelp=http://h/\n" + config));
    EXPECT_EQ(m_share.UrlList, QStringList{QStringLiteral("help=http://h/")});
    ASSERT_FALSE(m_share.TokenKeys.isValid());
    const auto token = EncryptToken(m_share.TokenKeys, "pw");
    ASSERT_FALSE(token.ok());
    EXPECT_TRUE(token.error().contains(QStringLiteral("Key6")));
}

} // namespace
} // namespace morlix::test
