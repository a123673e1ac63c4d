/*
 * Checks how the paths of the config and settings files are derived from the path of the program.
 * The config file has a fixed name in the program's folder, while the settings file takes the
 * program's name with its suffix replaced by ".ini". Links are resolved first, so a program
 * started through a link still finds the files beside the real one.
 */
#include "common/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix {
namespace {

TEST(ProgramPathsTest, DerivesFilesBesideTheProgram)
{
    struct Case
    {
        const char* program;
        const char* settings;
    };
    // Only the last suffix is replaced, so "client.v2.bin" gives "client.v2.ini". A leading dot
    // does not begin a suffix, so ".hidden" gains ".ini", and a dot in a folder name is left
    // alone.
    const Case cases[] = {
        {"/opt/morlix/morlix-client", "/opt/morlix/morlix-client.ini"},
        {"/opt/morlix/client.exe", "/opt/morlix/client.ini"},
        {"/opt/morlix/client.v2.bin", "/opt/morlix/client.v2.ini"},
        {"/opt/morlix/.hidden", "/opt/morlix/.hidden.ini"},
        {"/opt/mor.lix/client", "/opt/mor.lix/client.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(userSettingsPath(QString::fromUtf8(c.program)), QString::fromUtf8(c.settings));
    }
    EXPECT_EQ(programFolder(QStringLiteral("/opt/morlix/morlix-client")), QStringLiteral("/opt/morlix"));
    EXPECT_EQ(configIniPath(QStringLiteral("/opt/morlix/morlix-client")),
              QStringLiteral("/opt/morlix/config.ini"));
}

TEST(ProgramPathsTest, FollowsLinksToTheRealProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    const QString real = dir.filePath(QStringLiteral("real/morlix-client"));
    QFile program(real);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    const QString link = dir.filePath(QStringLiteral("bin/client"));
    ASSERT_TRUE(QFile::link(real, link));

    // The temporary folder may itself lie behind a link, so the expected folder is made canonical
    // too before the comparison.
    const QString realFolder = QFileInfo(real).canonicalPath();
    EXPECT_EQ(programFolder(link), realFolder);
    EXPECT_EQ(configIniPath(link), realFolder + QStringLiteral("/config.ini"));
    EXPECT_EQ(userSettingsPath(link), realFolder + QStringLiteral("/morlix-client.ini"));
}

TEST(ProgramPathsTest, KnowsTheRunningProgram)
{
    const QString self = thisProgramPath();
    // Ties the test to an executable named test_common. That name has no dot, so its settings path
    // is simply the whole path with ".ini" added.
    EXPECT_TRUE(self.endsWith(QStringLiteral("/test_common")));
    EXPECT_EQ(userSettingsPathForThisProgram(), self + QStringLiteral(".ini"));
    EXPECT_EQ(configIniPathForThisProgram(), QFileInfo(self).absolutePath() + QStringLiteral("/config.ini"));
}

} // namespace
} // namespace morlix
