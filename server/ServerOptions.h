#pragma once

#include "common/Result.h"
#include "http/HttpLimits.h"
#include "http/SignInThrottle.h"
#include "ops/AddressAllowList.h"
#include "store/DatabaseLocation.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace morlix::server {

struct ServerOptions
{
    QString dataDir;
    // --database; without it, the data folder's SQLite file.
    std::optional<DatabaseLocation> database;
    QHostAddress listen = QHostAddress(QHostAddress::LocalHost);
    quint16 httpPort = 8960; // 0 picks a free port
    quint16 trackPort = 8961;
    // The base of every address handed out (config.ini, the notice, the community site's links), as
    // clients reach the server; empty: http://<listen address>:<HTTP port>/.
    QString publicUrl;
    // --process-url, each ending in "/": every process of a contest that several processes serve from
    // one PostgreSQL store. config.ini lists the application and quote sites of each; empty: this one.
    QStringList processUrls;
    // --metrics-allow: who besides this machine may read /healthz and /metrics.
    QList<AddressAllowList::Subnet> metricsAllow;
    // --tls-cert and --tls-key (PEM files): both ports then speak TLS only, and every address handed out
    // is https://. Neither: plain HTTP and TCP.
    QString tlsCertFile;
    QString tlsKeyFile;
    bool alwaysOpen = false;
    // A new data folder gets the demo accounts, whose password is published (demos and tests only).
    bool demoAccounts = false;
    int expertIntervalSeconds = 60; // how often each scripted expert places or cancels an order
    bool showHelp = false;
    HttpLimits httpLimits;
    SignInLimits signInLimits;

    // The listen address as the host of an address: 127.0.0.1 for "any", an IPv6 address in brackets.
    QString listenHostText() const;
    bool tls() const { return !tlsCertFile.isEmpty() || !tlsKeyFile.isEmpty(); }

    static QString defaultDataDir();
    static QString helpText();
    // Reads the options of the serving command (arguments without the program name).
    static Result<ServerOptions> parse(const QStringList& arguments);
};

} // namespace morlix::server
