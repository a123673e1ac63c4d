/*
 * Checks where the program keeps its files and how those places are made ready on a first start. A
 * config file beside the program makes it portable and keeps everything in that folder; without
 * one the desktop's own folders are used. The fixture points the XDG variables into a temporary
 * folder before each test and puts them back afterwards, so the real home is not touched. Tests
 * first lay out files, then ask for the folders, and some then prepare them and examine the result
 * on disk.
 */
#include "common/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix {
namespace {

// Masking a file's permissions with this leaves zero exactly when nobody but the owner has any
// access.
constexpr QFileDevice::Permissions groupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

// Creates missing parent folders first. A failed ASSERT returns from this helper only: the test is
// marked as failed but carries on after the call. The file is opened without text mode, so "\r\n"
// is written as given.
void writeFile(const QString& path, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// A file that cannot be opened reads as empty, so comparing two results proves something only if
// one of them is known to have content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A home of its own: the desktop's folders and the system's data folders point into a temporary folder.
class ProgramFoldersTest : public ::testing::Test
{
protected:
    // The old values must be saved before the first qputenv, or TearDown would restore the test's
    // own paths. If the temporary folder could not be made, the ASSERT returns with m_saved still
    // empty and TearDown changes nothing.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DATA_DIRS"})
            m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_CONFIG_HOME", path("home/config").toUtf8());
        qputenv("XDG_DATA_HOME", path("home/data").toUtf8());
        qputenv("XDG_CACHE_HOME", path("home/cache").toUtf8());
        qputenv("XDG_DATA_DIRS", path("usr/share").toUtf8());
    }

    void TearDown() override
    {
        for (const Saved& saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

    QString path(const char* relative) const { return m_root.filePath(QString::fromUtf8(relative)); }

private:
    struct Saved
    {
        const char* name;
        QByteArray value;
        // qgetenv gives empty data both for an unset variable and for one set to nothing; this
        // flag tells them apart, so TearDown can unset the first and write back the second.
        bool wasSet;
    };
    // Removed with its contents when the fixture is destroyed, which is after TearDown has run.
    QTemporaryDir m_root;
    std::vector<Saved> m_saved;
};

TEST_F(ProgramFoldersTest, ConfigBesideTheProgramKeepsEverythingThere)
{
    writeFile(path("portable/morlix-client"), "program");
    // This file beside the program is what separates the portable case from the installed one
    // below, where the program stands alone in its folder.
    writeFile(path("portable/config.ini"), ";Morlix client config\r\n");

    const ProgramFolders folders = chooseProgramFolders(path("portable/morlix-client"));
    EXPECT_TRUE(folders.portable);
    EXPECT_EQ(folders.configIni, path("portable/config.ini"));
    EXPECT_EQ(folders.userSettings, path("portable/morlix-client.ini"));
    EXPECT_EQ(folders.pictures, path("portable"));
    EXPECT_EQ(folders.data, path("portable"));
    EXPECT_EQ(folders.temp, path("portable/temp"));
    // Nothing is created or copied for a portable program.
    EXPECT_TRUE(preparePerUserFolders(folders, path("etc/config.ini")));
    // The temp folder is only named at this stage; preparing a portable program must leave it
    // uncreated.
    EXPECT_FALSE(QFileInfo::exists(path("portable/temp")));
}

TEST_F(ProgramFoldersTest, InstalledProgramUsesTheDesktopFolders)
{
    writeFile(path("bin/morlix-client"), "program");
    // Writing the picture also creates the shared folder that is expected for pictures below,
    // under the path set in XDG_DATA_DIRS.
    writeFile(path("usr/share/morlix-client/login.jpg"), "picture");

    const ProgramFolders folders = chooseProgramFolders(path("bin/morlix-client"));
    EXPECT_FALSE(folders.portable);
    EXPECT_EQ(folders.configIni, path("home/config/morlix-client/config.ini"));
    EXPECT_EQ(folders.userSettings, path("home/config/morlix-client/morlix-client.ini"));
    EXPECT_EQ(folders.pictures, path("usr/share/morlix-client"));
    EXPECT_EQ(folders.data, path("home/data/morlix-client"));
    EXPECT_EQ(folders.temp, path("home/cache/morlix-client/temp"));
}

TEST_F(ProgramFoldersTest, FirstStartCopiesTheSystemConfigPrivately)
{
    writeFile(path("etc/config.ini"), ";Morlix client config\r\n[Token]\r\nKey0=ABCDE\r\n");
    const ProgramFolders folders = perUserProgramFolders();

    ASSERT_TRUE(preparePerUserFolders(folders, path("etc/config.ini")));
    EXPECT_EQ(readFile(folders.configIni), readFile(path("etc/config.ini")));
    // The system's file may be readable by everyone, but the user's copy must be open to its owner
    // alone, and so must the folders checked below.
    EXPECT_EQ(QFile::permissions(folders.configIni) & groupOrOthers, QFileDevice::Permissions());
    for (const QString& folder : {path("home/config/morlix-client"), path("home/data/morlix-client"),
                                  path("home/cache/morlix-client")}) {
        SCOPED_TRACE(qPrintable(folder));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QFile::permissions(folder) & groupOrOthers, QFileDevice::Permissions());
    }
}

TEST_F(ProgramFoldersTest, LaterStartsKeepTheUsersOwnConfig)
{
    writeFile(path("etc/config.ini"), ";Morlix client config\r\n[App]\r\nCompany=shipped\r\n");
    const ProgramFolders folders = perUserProgramFolders();
    // Written before the folders are prepared, and with a different Company value, so an overwrite
    // by the system's copy would show as "shipped".
    writeFile(folders.configIni, ";Morlix client config\r\n[App]\r\nCompany=refreshed\r\n");

    ASSERT_TRUE(preparePerUserFolders(folders, path("etc/config.ini")));
    EXPECT_EQ(readFile(folders.configIni),
              QByteArray(";Morlix client config\r\n[App]\r\nCompany=refreshed\r\n"));
}

TEST_F(ProgramFoldersTest, MissingSystemConfigIsReportedAndLeavesNoEmptyFile)
{
    const ProgramFolders folders = perUserProgramFolders();

    const Status prepared = preparePerUserFolders(folders, path("etc/config.ini"));
    ASSERT_FALSE(prepared);
    // The message must name the missing source file, so that the user can tell which one to
    // supply.
    EXPECT_TRUE(prepared.error().contains(path("etc/config.ini")));
    EXPECT_FALSE(QFileInfo::exists(folders.configIni));
}

} // namespace
} // namespace morlix
