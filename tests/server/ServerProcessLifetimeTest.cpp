#include "EndsWithStarter.h"
#include "ServerProcess.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace morlix::test {
namespace {

constexpr char starterVariable[] = "MORLIX_TEST_STARTER_DIES";

// Whether `pid` is a process that has not ended; a zombie has ended, whoever is left to reap it.
bool stillRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')') + 2;
    return afterName < line.size() && line[afterName] != 'Z' && line[afterName] != 'X';
}

// The starter of the test below, run as a process of its own: it starts a server, names its process
// and dies as a crashed test would, with no chance to stop the server.
TEST(ServerProcessLifetimeTest, DISABLED_StarterThatDiesAtOnce)
{
    if (qEnvironmentVariableIsEmpty(starterVariable))
        GTEST_SKIP() << "only as the starter of AServerEndsWithAStarterThatWasKilled";
    ServerProcess server;
    ASSERT_TRUE(server.start()) << server.errors().toStdString();
    std::printf("server process %lld\n", static_cast<long long>(server.pid()));
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

TEST(ServerProcessLifetimeTest, AServerEndsWithAStarterThatWasKilled)
{
    // The starter's data folder is made in here, so that it goes with this test.
    QTemporaryDir starterTemp;
    ASSERT_TRUE(starterTemp.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(starterVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("TMPDIR"), starterTemp.path());
    environment.remove(QStringLiteral("MORLIX_TEST_STORE"));
    QProcess starter;
    endWithStarter(starter);
    starter.setProcessEnvironment(environment);
    starter.setProgram(QCoreApplication::applicationFilePath());
    starter.setArguments(
        {QStringLiteral("--gtest_filter=ServerProcessLifetimeTest.DISABLED_StarterThatDiesAtOnce"),
         QStringLiteral("--gtest_also_run_disabled_tests")});
    starter.start();
    ASSERT_TRUE(starter.waitForFinished(120000));
    const QString output = QString::fromUtf8(starter.readAllStandardOutput());
    ASSERT_EQ(starter.exitStatus(), QProcess::CrashExit) << output.toStdString();

    const QRegularExpressionMatch named =
        QRegularExpression(QStringLiteral("server process (\\d+)")).match(output);
    ASSERT_TRUE(named.hasMatch()) << output.toStdString();
    const qint64 serverPid = named.captured(1).toLongLong();
    ASSERT_GT(serverPid, 0);
    const bool ended = waitUntil([&] { return !stillRunning(serverPid); }, 30000);
    if (!ended)
        ::kill(static_cast<pid_t>(serverPid), SIGKILL);
    EXPECT_TRUE(ended) << "the server outlived the process that started it";
}

} // namespace
} // namespace morlix::test
