#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace morlix::bench {

// What contest_load plays: how many contestants, against which servers, and how often each polls
// quotes and places orders.
struct LoadOptions
{
    QStringList servers;      // base addresses ("http://127.0.0.1:8960/"), contestants spread in turn
    QList<pid_t> serverPids;  // server processes whose CPU time is read from /proc
    QStringList adminCommand; // "morlix-contest-server admin --data DIR": creates missing accounts
    int contestants = 100;
    int firstContestant = 0; // names are PREFIX + number from here, so that runs can share a folder
    QString namePrefix = QStringLiteral("load");
    QByteArray password = "load123";
    double seconds = 30.0;
    double idleSeconds = 5.0;          // the servers' own CPU use without requests, measured before the run
    double quoteIntervalSeconds = 6.0; // the client's default [HQ] interval
    double ordersPerMinute = 1.0;      // per contestant; each order is a resting buy or its cancel
    int stocksPerPoll = 100;
    bool keepAlive = false; // the client opens a connection for each poll; this keeps them instead
    bool help = false;

    static Result<LoadOptions> parse(const QStringList& arguments);
    static QString helpText();
};

} // namespace morlix::bench
