/*
 * Builds a throwaway certificate authority in the constructor, then signs server certificates and
 * writes keys on request by running the openssl command through run(). The files live in one
 * temporary folder, named after the caller's name plus a suffix, so later steps find the
 * authority's key and certificate by path. The first failure is kept in m_error, and from then on
 * run() refuses to start anything, so callers may make several files and check ok() once at the
 * end.
 */
#include "TestCertificates.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace morlix::test {

namespace {

QStringList newKeyArguments()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};
}

// The file must exist already, so callers use this after openssl has written the key.
void ownerOnly(const QString& file)
{
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TestCertificates::TestCertificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKeyArguments() +
        QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"),
                    caFile(), QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Morlix test authority")});
}

// openssl is started with posix_spawn rather than QProcess: ThreadSanitizer cannot follow the clone()
// that QProcess uses, and the suites that make certificates also run under it.
bool TestCertificates::run(const QStringList& arguments)
{
    // Keeps the first error: a later command would mostly fail because of it and overwrite the
    // message that explains it.
    if (!ok())
        return false;
    const QString outputPath = path(QStringLiteral("openssl.out"));
    std::vector<QByteArray> words{QByteArrayLiteral("openssl")};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    // argv holds bare pointers into the buffers of words, so words is filled completely first and
    // must stay unchanged until the spawn has returned.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputPath);
    // The order matters: standard output goes to the file first, then standard error is made a
    // copy of it. The other way round, error messages would go to the parent's output. O_TRUNC
    // leaves only the latest command's text in the file.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid runs only after a successful spawn; otherwise child is still 0, which would mean any
    // child of this process group.
    const bool finished = spawned == 0 && waitpid(child, &status, 0) == child;
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile said(outputPath);
        const QByteArray text = said.open(QIODevice::ReadOnly) ? said.readAll() : QByteArray();
        // posix_spawnp returns its error number instead of setting errno, so a failed start is
        // described by strerror(spawned) and a failed command by what openssl printed.
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(arguments.join(u' '), spawned == 0 ? QString::fromLocal8Bit(text)
                                                              : QString::fromLocal8Bit(strerror(spawned)));
        return false;
    }
    return true;
}

TestCertificates::Pair TestCertificates::makePair(const QString& name, const PairOptions& options)
{
    const QString key = path(name + QStringLiteral(".key"));
    const QString request = path(name + QStringLiteral(".csr"));
    const QString leaf = path(name + QStringLiteral(".crt"));
    const QString extensions = path(name + QStringLiteral(".ext"));
    const QString chain = path(name + QStringLiteral(".pem"));
    QStringList names;
    for (const QString& host : options.hosts) {
        const bool address = host.front().isDigit() || host.contains(u':');
        names << (address ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + host;
    }
    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=" + names.join(u',').toLatin1() + "\n") < 0) {
        m_error = QStringLiteral("cannot write %1").arg(extensions);
        return {};
    }
    // Closing flushes the text to disk before openssl, a separate process, reads the file.
    ext.close();
    // The request comes first, as signing reads it; if it fails, && skips the signing. The
    // extension file is passed at signing because x509 -req takes the alternative names from
    // there. The subject is the first host, or name when there are none.
    const bool made =
        run(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKeyArguments() +
            QStringList{QStringLiteral("-keyout"), key, QStringLiteral("-out"), request,
                        QStringLiteral("-subj"), QStringLiteral("/CN=") + options.hosts.value(0, name)}) &&
        run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
             QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QString::number(options.days),
             QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), leaf});
    if (!made)
        return {};
    // Leaf first, then the authority, the order in which a TLS server presents its chain.
    QFile leafFile(leaf);
    QFile authority(caFile());
    QFile chainFile(chain);
    if (!leafFile.open(QIODevice::ReadOnly) || !authority.open(QIODevice::ReadOnly) ||
        !chainFile.open(QIODevice::WriteOnly) ||
        chainFile.write(leafFile.readAll() + authority.readAll()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(chain);
        return {};
    }
    ownerOnly(key);
    return {chain, key};
}

QString TestCertificates::makeKey(const QString& name)
{
    // makePair and encryptKey use the same .key suffix, so reusing a name replaces the earlier
    // key.
    const QString key = path(name + QStringLiteral(".key"));
    if (!run({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-out"),
              key}))
        return {};
    ownerOnly(key);
    return key;
}

QString TestCertificates::encryptKey(const QString& keyFile, const QString& name)
{
    const QString key = path(name + QStringLiteral(".key"));
    // The passphrase is given on the command line, so openssl does not stop to prompt for it. The
    // input key file is only read.
    if (!run({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile, QStringLiteral("-aes256"),
              QStringLiteral("-passout"), QStringLiteral("pass:not-a-secret"), QStringLiteral("-out"), key}))
        return {};
    ownerOnly(key);
    return key;
}

} // namespace morlix::test
