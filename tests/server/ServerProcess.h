#pragma once

#include "TestStore.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace morlix::test {

// The contest server as a child process on a free port with a temporary data folder (and the test
// store, see TestStore) that outlive restarts of the process.
class ServerProcess
{
public:
    // `extraArguments` follow the data folder, port and market options at every start. `store` is one
    // that another server process uses as well; by default the process gets a store of its own.
    explicit ServerProcess(QStringList extraArguments = {}, std::shared_ptr<TestStore> store = nullptr);
    ~ServerProcess();

    // Whether a new data folder gets the demo accounts (--demo-accounts): by default it does, since most
    // tests sign in as "demo". Set before the first start.
    void setDemoAccounts(bool wanted) { m_demoAccounts = wanted; }

    // Starts the server and waits for the line that names its port; false on failure.
    bool start();
    void stop();
    // Ends the process at once, as a crash would.
    void kill();
    // Sends SIGHUP, as a reload does.
    void hangUp();
    // Waits until the process has written a line that holds `text` since it started; false after
    // `timeoutMs`.
    bool waitForOutput(const QString& text, int timeoutMs);
    // The same for standard error.
    bool waitForErrorOutput(const QString& text, int timeoutMs);
    bool restart()
    {
        stop();
        return start();
    }

    // What the process has written to standard output, and to standard error, since it started.
    QString output();
    QString errorOutput();

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    quint16 trackPort() const { return m_trackPort; }
    // https:// when the server speaks TLS.
    QString baseUrl() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(m_scheme).arg(m_port); }
    const QString& dataDir() const { return m_dataDir; }
    const std::shared_ptr<TestStore>& store() const { return m_store; }
    QString errors() const { return m_errors; }

    // Runs "admin ARGUMENTS --data <folder>" on the same store, with `input` on its standard input;
    // returns the exit code and fills `output`.
    int admin(const QStringList& arguments, QString* output = nullptr, const QByteArray& input = {}) const;
    // The same command started and left to run, its output channels merged.
    std::unique_ptr<QProcess> startAdmin(const QStringList& arguments) const;

private:
    QTemporaryDir m_dir;
    QString m_dataDir;
    std::shared_ptr<TestStore> m_store;
    QStringList m_extraArguments;
    bool m_demoAccounts = true;
    QProcess m_process;
    QString m_scheme = QStringLiteral("http");
    quint16 m_port = 0;
    quint16 m_trackPort = 0;
    QString m_errors;
    QByteArray m_output;
    QByteArray m_errorOutput;
};

} // namespace morlix::test
