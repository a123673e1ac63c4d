/*
 * Runs the contest server executable as a child process and learns its scheme and ports from its
 * standard output. What start() reads there stays in the buffer that waitForOutput() and output()
 * go on filling, so text written during the start is found later. Admin commands are further
 * processes of the same executable on the same data folder and store, and need no started server
 * object state beyond those.
 */
#include "ServerProcess.h"

#include "EndsWithStarter.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>

namespace morlix::test {

namespace {

const QString serverProgram = QStringLiteral(MORLIX_SERVER_EXE);
constexpr int startTimeoutMs = 60000;
// Generous: a batch that opens a thousand accounts hashes a thousand passwords, on a busy machine.
constexpr int adminTimeoutMs = 600000;

} // namespace

ServerProcess::ServerProcess(QStringList extraArguments, std::shared_ptr<TestStore> store)
    : m_dataDir(m_dir.filePath(QStringLiteral("data"))),
      m_store(store ? std::move(store) : std::make_shared<TestStore>()),
      m_extraArguments(std::move(extraArguments))
{
    // A test that is killed runs no destructor, so stop() alone could not end the server then.
    endWithStarter(m_process);
}

ServerProcess::~ServerProcess()
{
    // The members are destroyed after this body, so the server has ended before the temporary
    // folder is removed.
    stop();
}

bool ServerProcess::start()
{
    if (!m_store->error().isEmpty()) {
        m_errors = m_store->error();
        return false;
    }
    m_process.setProgram(serverProgram);
    // Port 0 lets the system pick free ports, so servers running side by side don't collide. A
    // restart may get other ports, so port() and baseUrl() must be asked again after it.
    m_process.setArguments(QStringList{QStringLiteral("--data"), m_dataDir, QStringLiteral("--http-port"),
                                       QStringLiteral("0"), QStringLiteral("--track-port"),
                                       QStringLiteral("0"), QStringLiteral("--always-open")} +
                           (m_demoAccounts ? QStringList{QStringLiteral("--demo-accounts")} : QStringList{}) +
                           m_store->serverArguments() + m_extraArguments);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(startTimeoutMs))
        return false;
    static const QRegularExpression portLine(
        QStringLiteral("listening on (https?)://(?:\\[[^\\]]*\\]|[^/:]+):(\\d+)/ and tracking port (\\d+)"));
    // Text of an earlier run must not satisfy a wait, nor its port line be taken for the new one.
    m_output.clear();
    m_errorOutput.clear();
    // The line may arrive in pieces, so the whole output so far is matched. The timeout holds for
    // one wait, not for the start as a whole; a process that exits ends the loop early.
    while (m_process.waitForReadyRead(startTimeoutMs)) {
        m_output += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = portLine.match(QString::fromUtf8(m_output));
        if (match.hasMatch()) {
            m_scheme = match.captured(1);
            m_port = static_cast<quint16>(match.captured(2).toUInt());
            m_trackPort = static_cast<quint16>(match.captured(3).toUInt());
            return true;
        }
    }
    m_errors = QString::fromUtf8(m_process.readAllStandardError());
    return false;
}

void ServerProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void ServerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

void ServerProcess::hangUp()
{
    // Without a running process processId() is 0, and the system's kill would then signal the
    // test's own process group.
    if (m_process.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_process.processId()), SIGHUP);
}

bool ServerProcess::waitForOutput(const QString& text, int timeoutMs)
{
    // One deadline covers all the waits, so steady output without the text can't prolong them.
    QDeadlineTimer deadline(timeoutMs);
    while (!QString::fromUtf8(m_output).contains(text)) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        m_output += m_process.readAllStandardOutput();
    }
    return true;
}

bool ServerProcess::waitForErrorOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // waitForReadyRead() watches the current read channel, so it is switched here and must be
    // switched back for start() and waitForOutput().
    m_process.setReadChannel(QProcess::StandardError);
    bool found = false;
    while (!(found = errorOutput().contains(text))) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    m_process.setReadChannel(QProcess::StandardOutput);
    return found;
}

QString ServerProcess::output()
{
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output);
}

QString ServerProcess::errorOutput()
{
    m_errorOutput += m_process.readAllStandardError();
    return QString::fromUtf8(m_errorOutput);
}

int ServerProcess::admin(const QStringList& arguments, QString* output, const QByteArray& input) const
{
    const std::unique_ptr<QProcess> process = startAdmin(arguments);
    process->write(input);
    // End of file lets a command that reads its input to the end go on.
    process->closeWriteChannel();
    const bool finished = process->waitForFinished(adminTimeoutMs);
    if (!finished) {
        process->kill();
        process->waitForFinished();
    }
    if (output)
        *output = QString::fromUtf8(process->readAll()) +
                  (finished ? QString() : QStringLiteral("\nThe admin command did not finish in time"));
    // A timeout or a crash gives -1, so 0 means that the command itself ended with success.
    return finished && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

std::unique_ptr<QProcess> ServerProcess::startAdmin(const QStringList& arguments) const
{
    auto process = std::make_unique<QProcess>();
    endWithStarter(*process);
    process->setProgram(serverProgram);
    process->setArguments(QStringList{QStringLiteral("admin")} + arguments +
                          QStringList{QStringLiteral("--data"), m_dataDir} + m_store->serverArguments());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start();
    return process;
}

} // namespace morlix::test
