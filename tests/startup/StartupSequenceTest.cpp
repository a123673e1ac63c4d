/*
 * Checks three texts used at startup: the program title from the config or its default, the
 * message for a second start, and the caption of the main window.
 */
#include "startup/StartupSequence.h"

#include "common/IniFile.h"
#include "startup/UserInfoUnit.h"

#include <gtest/gtest.h>

namespace morlix::test {

TEST(StartupSequence, TitleFromConfigOrTheDefault)
{
    EXPECT_EQ(readAppTitle(IniFile()), QStringLiteral("禾岚网模拟炒股软件"));
    // The company name is stored in a Chinese double-byte encoding and must arrive as Unicode
    // text.
    EXPECT_EQ(readAppTitle(IniFile::fromBytes("[app]\r\ncompany=\xB2\xE2\xCA\xD4\r\n")),
              QStringLiteral("测试"));
    EXPECT_EQ(alreadyRunningMessage(readAppTitle(IniFile())),
              QStringLiteral("您已经运行了禾岚网模拟炒股软件，点击确定退出。"));
}

TEST(StartupSequence, MainWindowCaption)
{
    TUserInfo profile;
    profile.ContestName = QStringLiteral("免费赛");
    profile.UserName = QStringLiteral("demo");
    EXPECT_EQ(mainWindowCaption(QStringLiteral("T"), profile), QStringLiteral("T - 免费赛 - demo"));
    // The nickname is added in parentheses only when there is one.
    profile.NickName = QStringLiteral("小明");
    EXPECT_EQ(mainWindowCaption(QStringLiteral("T"), profile), QStringLiteral("T - 免费赛 - demo(小明)"));
}

} // namespace morlix::test
