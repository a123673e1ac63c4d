#include "TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace morlix::test {

namespace {

constexpr int openSslTimeoutMs = 30000;

QStringList newKeyArguments()
{
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes")};
}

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

bool TestCertificates::run(const QStringList& arguments)
{
    if (!ok())
        return false;
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(openSslTimeoutMs) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2")
                      .arg(arguments.join(u' '), QString::fromLocal8Bit(openssl.readAll()));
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
    ext.close();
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
    if (!run({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile, QStringLiteral("-aes256"),
              QStringLiteral("-passout"), QStringLiteral("pass:not-a-secret"), QStringLiteral("-out"), key}))
        return {};
    ownerOnly(key);
    return key;
}

} // namespace morlix::test
