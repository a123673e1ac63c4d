#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace morlix::test {

// Certificates made with the openssl command into a temporary folder that lives as long as this
// object: a throwaway certificate authority and server pairs it signs. Keys are ECDSA P-256 and
// written owner-only, as a server expects them.
class TestCertificates
{
public:
    struct Pair
    {
        // The server certificate followed by the authority's: a chain as a server sends it.
        QString chainFile;
        QString keyFile;
    };

    struct PairOptions
    {
        // Subject alternative names: DNS names and IP addresses.
        QStringList hosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
        // Negative: expired that many days ago.
        int days = 30;
    };

    // Makes the authority; see ok() and error().
    TestCertificates();

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // The authority a client trusts.
    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A server pair named `name` signed by the authority; empty paths on failure (see error()).
    Pair makePair(const QString& name, const PairOptions& options);
    Pair makePair(const QString& name) { return makePair(name, PairOptions{}); }
    // A key of its own that belongs to no certificate.
    QString makeKey(const QString& name);
    // `keyFile` written again under a passphrase.
    QString encryptKey(const QString& keyFile, const QString& name);

private:
    bool run(const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace morlix::test
