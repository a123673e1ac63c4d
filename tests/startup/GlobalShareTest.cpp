#include "startup/GlobalShare.h"
#include "startup/ModuleInit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace morlix::test {
namespace {

TEST(GlobalShare, StartsWithTheDocumentedValues)
{
    const GlobalShare share(QStringLiteral("/opt/morlix"));
    EXPECT_TRUE(share.AppTitle.isEmpty());
    EXPECT_TRUE(share.UrlList.isEmpty());
    EXPECT_TRUE(share.noticeLines().isEmpty());
    EXPECT_TRUE(share.HoldingCodes.isEmpty());
    EXPECT_EQ(share.ServerList, nullptr);
    EXPECT_EQ(share.QuoteServerList, nullptr);
    EXPECT_EQ(share.QuoteServerIndex, 0);
    EXPECT_TRUE(share.UserId.isEmpty());
    EXPECT_EQ(share.UserProfile.DigitalId, 0);
    EXPECT_TRUE(share.UserProfile.Holdings.isEmpty());
    EXPECT_EQ(share.QuoteWindowHandle, 0u);
    EXPECT_TRUE(share.ConfirmOrders);
    // Windows virtual-key codes of F2, F3, F8, F4, F7 and F6.
    EXPECT_EQ(share.HotKeyBuy, 0x71);
    EXPECT_EQ(share.HotKeySale, 0x72);
    EXPECT_EQ(share.HotKeyUnlist, 0x77);
    EXPECT_EQ(share.HotKeyUserInfo, 0x73);
    EXPECT_EQ(share.HotKeyTodayEntrust, 0x76);
    EXPECT_EQ(share.HotKeyTodayDeal, 0x75);
    EXPECT_EQ(share.QuoteInterval, 6000);
    EXPECT_TRUE(share.NeedSound);
    EXPECT_EQ(share.SoundFile, QStringLiteral("/opt/morlix/Sounds/msg.wav"));
    EXPECT_EQ(share.HeartbeatInterval, 60000);
    EXPECT_EQ(share.NoHeartbeatTimeout, 180000);
    EXPECT_FALSE(share.TokenKeys.isValid());
}

// A reader never sees a notice half replaced: every read is one of the lists written whole.
TEST(GlobalShare, NoticeLinesAreReplacedAsAWhole)
{
    GlobalShare share(QStringLiteral("/p"));
    const QStringList first{QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};
    const QStringList second{QStringLiteral("b1"), QStringLiteral("b2")};
    share.setNoticeLines(first);
    std::thread writer([&share, &first, &second] {
        for (int i = 0; i < 2000; ++i)
            share.setNoticeLines(i % 2 ? first : second);
    });
    int mixed = 0;
    for (int i = 0; i < 2000; ++i) {
        const QStringList seen = share.noticeLines();
        if (seen != first && seen != second)
            ++mixed;
    }
    writer.join();
    EXPECT_EQ(mixed, 0);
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
