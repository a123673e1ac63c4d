#pragma once

#include "common/Result.h"

#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace morlix::server {

// The server's certificate chain and private key, read from PEM files and checked before the server
// relies on them: a pair that would fail every handshake, or leak its key, is refused with the reason.
class TlsCertificatePair
{
public:
    // Reads and checks `certificateFile` (the server's certificate first, then any intermediates, sent as
    // they are) and `keyFile` (unencrypted, not readable by other users). `now` decides expiry.
    static Result<TlsCertificatePair> load(const QString& certificateFile, const QString& keyFile,
                                           const QDateTime& now);

    // What a listener hands every new connection: this chain and key, no client certificates asked for.
    QSslConfiguration serverConfiguration() const;
    const QList<QSslCertificate>& chain() const { return m_chain; }
    // Whether a client that verifies the certificate accepts it for `host` (a name or an IP address).
    bool namesHost(const QString& host) const;
    // The subject and the expiry date, for the log.
    QString description() const;

private:
    TlsCertificatePair(QList<QSslCertificate> chain, QSslKey key);

    QList<QSslCertificate> m_chain;
    QSslKey m_key;
};

} // namespace morlix::server
