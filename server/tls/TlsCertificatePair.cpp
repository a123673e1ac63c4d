#include "tls/TlsCertificatePair.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <memory>

namespace morlix::server {

namespace {

// A loopback handshake finishes within milliseconds; this only bounds a broken one.
constexpr int selfHandshakeTimeoutMs = 10'000;

Result<QByteArray> readFile(const QString& what, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            QStringLiteral("Cannot read the TLS %1 %2: %3").arg(what, path, file.errorString()));
    return file.readAll();
}

// OpenSSL asks on the terminal for the passphrase of an encrypted key when none is given, so such a
// key is recognised by its PEM markers before it is parsed.
bool isEncryptedPem(const QByteArray& pem)
{
    return pem.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || pem.contains("Proc-Type: 4,ENCRYPTED");
}

QSslKey privateKeyOf(const QByteArray& pem)
{
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

// Qt has no way to ask whether a key belongs to a certificate, but its TLS backend refuses a pair
// that does not match when the first handshake sets it up. So one handshake on loopback, on a thread
// of its own with its own event loop, tells; the caller waits for it.
Status handshakeWithItself(const QSslConfiguration& configuration)
{
    QString failure;
    bool encrypted = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QEventLoop loop;
        QSslServer server;
        server.setSslConfiguration(configuration);
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            failure = server.errorString();
            return;
        }
        QObject::connect(&server, &QSslServer::errorOccurred, &loop, [&](QSslSocket* socket) {
            failure = socket->errorString();
            loop.quit();
        });
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &loop, [&] {
            encrypted = true;
            loop.quit();
        });
        QSslSocket client;
        client.setPeerVerifyMode(QSslSocket::VerifyNone);
        // The server's own reason, when it has one, comes first: the client fails because of it.
        QObject::connect(&client, &QAbstractSocket::errorOccurred, &loop, [&] {
            if (failure.isEmpty())
                failure = client.errorString();
            loop.quit();
        });
        QTimer::singleShot(selfHandshakeTimeoutMs, &loop, [&] {
            failure = QStringLiteral("no handshake within %1 s").arg(selfHandshakeTimeoutMs / 1000);
            loop.quit();
        });
        client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
        loop.exec();
    }));
    thread->start();
    thread->wait();
    if (encrypted)
        return Status::success();
    return Status::failure(failure);
}

bool matchesName(const QString& pattern, const QString& host)
{
    if (pattern.compare(host, Qt::CaseInsensitive) == 0)
        return true;
    // "*.example.com" stands for exactly one label, as clients read it.
    if (!pattern.startsWith(QStringLiteral("*.")))
        return false;
    const qsizetype dot = host.indexOf(u'.');
    return dot > 0 && host.mid(dot).compare(pattern.mid(1), Qt::CaseInsensitive) == 0;
}

} // namespace

TlsCertificatePair::TlsCertificatePair(QList<QSslCertificate> chain, QSslKey key)
    : m_chain(std::move(chain)), m_key(std::move(key))
{
}

Result<TlsCertificatePair> TlsCertificatePair::load(const QString& certificateFile, const QString& keyFile,
                                                    const QDateTime& now)
{
    using Loaded = Result<TlsCertificatePair>;
    if (certificateFile.isEmpty() != keyFile.isEmpty())
        return Loaded::failure(
            QStringLiteral("--tls-cert and --tls-key go together: %1 is missing")
                .arg(certificateFile.isEmpty() ? QStringLiteral("--tls-cert") : QStringLiteral("--tls-key")));
    if (!QSslSocket::supportsSsl())
        return Loaded::failure(QStringLiteral("This build of Qt has no TLS backend"));

    const Result<QByteArray> certificatePem = readFile(QStringLiteral("certificate"), certificateFile);
    if (!certificatePem)
        return Loaded::failure(certificatePem.error());
    QList<QSslCertificate> chain = QSslCertificate::fromData(*certificatePem, QSsl::Pem);
    if (chain.isEmpty() || chain.first().isNull())
        return Loaded::failure(
            QStringLiteral("The TLS certificate file %1 holds no PEM certificate").arg(certificateFile));
    const QSslCertificate& leaf = chain.first();
    if (leaf.expiryDate() <= now)
        return Loaded::failure(QStringLiteral("The TLS certificate %1 expired on %2")
                                   .arg(certificateFile, leaf.expiryDate().toString(Qt::ISODate)));

    const Result<QByteArray> keyPem = readFile(QStringLiteral("key"), keyFile);
    if (!keyPem)
        return Loaded::failure(keyPem.error());
    if (QFileInfo(keyFile).permissions() & (QFile::ReadOther | QFile::WriteOther))
        return Loaded::failure(
            QStringLiteral("The TLS key %1 is open to other users; make it readable by the server alone "
                           "(chmod o-rwx)")
                .arg(keyFile));
    if (isEncryptedPem(*keyPem))
        return Loaded::failure(QStringLiteral("The TLS key %1 is protected by a passphrase, which the server "
                                              "cannot ask for; give it the key without one")
                                   .arg(keyFile));
    QSslKey key = privateKeyOf(*keyPem);
    if (key.isNull())
        return Loaded::failure(
            QStringLiteral("The TLS key file %1 holds no PEM RSA or EC private key").arg(keyFile));

    TlsCertificatePair pair(std::move(chain), std::move(key));
    if (Status handshake = handshakeWithItself(pair.serverConfiguration()); !handshake)
        return Loaded::failure(QStringLiteral("The TLS key %1 does not belong to the certificate %2 (%3)")
                                   .arg(keyFile, certificateFile, handshake.error()));
    return pair;
}

QSslConfiguration TlsCertificatePair::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(m_chain);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

bool TlsCertificatePair::namesHost(const QString& host) const
{
    const QSslCertificate& leaf = m_chain.first();
    const QMultiMap<QSsl::AlternativeNameEntryType, QString> names = leaf.subjectAlternativeNames();
    const QHostAddress address(host);
    if (!address.isNull()) {
        for (const QString& entry : names.values(QSsl::IpAddressEntry)) {
            // Only the IPv4 address written as IPv6 is the same address; ::1 is not 127.0.0.1.
            if (QHostAddress(entry).isEqual(address, QHostAddress::ConvertV4MappedToIPv4))
                return true;
        }
        return false;
    }
    const QStringList dnsNames = names.values(QSsl::DnsEntry);
    // Clients read the common name only from a certificate without alternative names.
    const QStringList patterns = names.isEmpty() ? leaf.subjectInfo(QSslCertificate::CommonName) : dnsNames;
    for (const QString& pattern : patterns) {
        if (matchesName(pattern, host))
            return true;
    }
    return false;
}

QString TlsCertificatePair::description() const
{
    const QSslCertificate& leaf = m_chain.first();
    return QStringLiteral("%1, valid until %2")
        .arg(leaf.subjectDisplayName(), leaf.expiryDate().toString(Qt::ISODate));
}

} // namespace morlix::server
