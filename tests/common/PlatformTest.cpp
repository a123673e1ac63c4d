/*
 * Checks the lock that keeps a named program to one holder per machine, and the starting of
 * detached programs. The lock must hold between processes, so a small wrapper runs a helper
 * program that tries to take the lock and prints one line with the outcome. The tests then compete
 * for the same name in the same temporary folder, from the helper processes and from this one, and
 * kill a holder to see the lock come free. The starter is judged by what its child leaves on disk.
 */
#include "common/FileLockInstanceGuard.h"
#include "common/ProgramStarter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace morlix {
namespace {

// A second copy of the program, as a process of its own that holds (or is refused) the lock.
class LockHolder
{
public:
    LockHolder(const QString& folder, const QString& name)
    {
        m_process.start(QString::fromUtf8(MORLIX_COMMON_TEST_HELPER),
                        {QStringLiteral("hold-lock"), folder, name});
        m_process.waitForStarted();
        // waitForReadyRead may return with only part of a line, so the loop goes on until a whole
        // one is there. If the helper exits or stays silent for ten seconds the loop ends, and the
        // answer then matches neither "locked" nor "refused".
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_answer = m_process.readLine().trimmed();
    }
    ~LockHolder() { kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    const QByteArray& answer() const { return m_answer; }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // SIGKILL: the process gets no chance to clean up
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QByteArray m_answer;
};

TEST(FileLockInstanceGuardTest, OneHolderPerMachineUntilItsProcessDies)
{
    QTemporaryDir dir;
    const QString name = QStringLiteral("MORLIX_CLIENT_2_MUTEX");
    LockHolder first(dir.path(), name);
    ASSERT_EQ(first.answer(), QByteArray("locked"));

    LockHolder second(dir.path(), name);
    EXPECT_EQ(second.answer(), QByteArray("refused"));
    FileLockInstanceGuard here(dir.path());
    EXPECT_FALSE(here.acquire(name));
    // Locks are separate per name: the refusal just before does not keep this guard from taking
    // another one in the same folder.
    EXPECT_TRUE(here.acquire(QStringLiteral("another name")));

    // kill() waits for the process to end, so the system has dropped its lock before the next line
    // tries for it.
    first.kill();
    EXPECT_TRUE(here.acquire(name));
    EXPECT_TRUE(here.acquire(name)); // held already
    LockHolder third(dir.path(), name);
    EXPECT_EQ(third.answer(), QByteArray("refused"));
}

TEST(FileLockInstanceGuardTest, LockFileIsOpenToEveryUserAndStaysInItsFolder)
{
    QTemporaryDir dir;
    // A umask of 022 would turn a plain 0666 creation into 0644, so finding 0666 below shows that
    // the guard's mode does not depend on the umask. The file is examined after the guard is gone,
    // so it must also outlast its guard.
    const mode_t oldMask = ::umask(022);
    {
        FileLockInstanceGuard guard(dir.path());
        ASSERT_TRUE(guard.acquire(QStringLiteral("MORLIX_CLIENT_2_MUTEX")));
    }
    ::umask(oldMask);
    const QString path = dir.filePath(QStringLiteral("MORLIX_CLIENT_2_MUTEX.lock"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);

    const FileLockInstanceGuard guard(QStringLiteral("/tmp"));
    EXPECT_EQ(guard.lockFilePath(QStringLiteral("MORLIX_CLIENT_2_MUTEX")),
              QStringLiteral("/tmp/MORLIX_CLIENT_2_MUTEX.lock"));
    // Slashes become underscores, so a name cannot lead out of the folder. A bare ".." gets an
    // underscore in front, and "_.." plus ".lock" gives "_...lock".
    EXPECT_EQ(guard.lockFilePath(QStringLiteral("../etc/x")), QStringLiteral("/tmp/.._etc_x.lock"));
    EXPECT_EQ(guard.lockFilePath(QStringLiteral("..")), QStringLiteral("/tmp/_...lock"));
}

TEST(DetachedProgramStarterTest, StartsWithoutAShell)
{
    QTemporaryDir dir;
    // A shell would split this name at the space and the semicolon; passed on untouched it yields
    // exactly one file with the full name.
    const QString marker = dir.filePath(QStringLiteral("a b;touch injected"));
    DetachedProgramStarter starter;
    ASSERT_TRUE(starter.start(QStringLiteral("/usr/bin/touch"), {marker}, WindowShow::Hidden));
    // The detached child runs on its own; poll for its work for up to ten seconds.
    for (int i = 0; i < 1000 && !QFile::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a b;touch injected")});
    EXPECT_FALSE(starter.start(dir.filePath(QStringLiteral("no-such-program")), {}, WindowShow::Normal));
    EXPECT_FALSE(starter.start(QString(), {}, WindowShow::Normal));
}

} // namespace
} // namespace morlix
