#pragma once

#include "common/Result.h"

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace morlix {

class IniFile;

// The certificate authorities that every https request and the tracking link are verified against:
// the system's, and in addition those of the PEM file named by config.ini [App] CaFile, for a contest
// that runs its own authority. Verification is never switched off.
struct TlsTrust
{
    // The system's folder of authorities (hashed names, kept by the ca-certificates package).
    static constexpr char SystemAuthoritiesFolder[] = "/etc/ssl/certs";

    // Absolute path of the contest's authorities file; empty when config.ini names none.
    QString caFile;
};

// [App] CaFile of config.ini; a relative path is relative to the folder of config.ini.
TlsTrust readTlsTrust(const IniFile& config, const QString& configPath);

// Whether the contest's authorities file can be used: it exists, can be read and holds at least one
// PEM certificate. Success when none is named. The failure is the message for the user, naming the
// file and the reason.
Status checkTlsTrust(const TlsTrust& trust);

// The contest's authorities, read from the file; empty when none is named. The failure is
// checkTlsTrust's message.
Result<QList<QSslCertificate>> contestAuthorities(const TlsTrust& trust);

// The trust of this run: installed once at start-up from config.ini, read by every transfer. Safe
// from any thread.
void installTlsTrust(TlsTrust trust);
TlsTrust installedTlsTrust();

// The message shown wherever a communication failure is shown, when the server's certificate failed
// verification: the host and the reason.
QString certificateFailureMessage(const QString& host, const QString& reason);

} // namespace morlix
