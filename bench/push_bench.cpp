// Push latency of the tracking server: one order of an expert, placed through "wt.dll", reaches 1,000
// subscribers signed in on their own tracking links. Each iteration is timed from the order request
// until the last subscriber has read the whole record; orders alternate between a resting buy and its
// cancel, so every one of them is pushed.

#include "ContestClient.h"
#include "ServerProcess.h"

#include "common/GbkCodec.h"
#include "tracking/TrackProtocol.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using morlix::test::ContestClient;
using morlix::test::HttpReply;
using morlix::test::ServerProcess;

constexpr int subscriberCount = 1000;
constexpr qint64 firstDigitalId = 900001;
constexpr int waitMs = 10000;

QByteArray readExactly(QTcpSocket& socket, qsizetype size)
{
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(waitMs))
            return {};
    }
    return socket.read(size);
}

struct PushBench
{
    ServerProcess process;
    std::unique_ptr<ContestClient> client;
    std::vector<std::unique_ptr<QTcpSocket>> links;
    QByteArray expertKey;
    QByteArray buy;
    qint64 openContract = 0;
    bool ready = false;

    PushBench()
    {
        if (!process.start() || !addSubscribers())
            return;
        client = std::make_unique<ContestClient>(process.baseUrl());
        if (!client->loadKeys())
            return;
        const HttpReply login = client->login(QStringLiteral("site1"), "expert", "demo123", 1, false);
        if (!login.body.startsWith("0:"))
            return;
        expertKey = ContestClient::accountKeyOf(login.body.mid(2));
        const double below = std::floor(client->referencePrice("1600000").toDouble() * 95.0) / 100.0;
        buy =
            "r,600000," + morlix::toGbk(u"浦发银行") + ",SH,A," + QByteArray::number(below, 'f', 2) + ",100";
        for (int n = 0; n < subscriberCount; ++n) {
            auto link = std::make_unique<QTcpSocket>();
            link->connectToHost(QStringLiteral("127.0.0.1"), process.trackPort());
            if (!link->waitForConnected(waitMs))
                return;
            const QByteArray greeting = readExactly(*link, morlix::TrackHeaderSize);
            link->write(morlix::BuildTrackLogin(morlix::TrackHeader::fromBytes(greeting),
                                                "101X" + QByteArray::number(firstDigitalId + n), 1));
            links.push_back(std::move(link));
        }
        for (auto& link : links) {
            const QByteArray answer = readExactly(*link, morlix::TrackHeaderSize);
            if (morlix::TrackHeader::fromBytes(answer).Type != morlix::ptLoginOk)
                return;
            readExactly(*link, morlix::TrackHeader::fromBytes(answer).Length);
        }
        ready = true;
    }

    // Subscribers written straight into the data folder: opening a thousand accounts through the admin
    // command would hash a thousand passwords.
    bool addSubscribers()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(process.dataDir() + QStringLiteral("/contest.db"));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            return false;
        QSqlQuery query(db);
        bool ok = query.exec(QStringLiteral("BEGIN"));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int n = 0; ok && n < subscriberCount; ++n) {
            const qint64 digital = firstDigitalId + n;
            ok = query.exec(
                     QStringLiteral("INSERT INTO accounts (name, salt, hash, iterations, digital_id, "
                                    "tracking, created_at) VALUES ('push%1', x'00', x'00', 1, %2, 1, '')")
                         .arg(n)
                         .arg(digital)) &&
                 query.exec(
                     QStringLiteral("INSERT INTO sessions (account_id, site_id, signed_in_ms) SELECT id, 1, "
                                    "%1 FROM accounts WHERE digital_id = %2")
                         .arg(now)
                         .arg(digital)) &&
                 query.exec(
                     QStringLiteral("INSERT INTO follows (subscriber_id, expert_id) SELECT s.id, e.id FROM "
                                    "accounts s, accounts e WHERE s.digital_id = %1 AND e.name = 'expert'")
                         .arg(digital));
        }
        ok = ok && query.exec(QStringLiteral("COMMIT"));
        query = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        return ok;
    }

    // Places the next order (a resting buy, or the cancel of the last one); false when it is refused.
    bool placeOrder()
    {
        const QByteArray message =
            openContract ? "d,600000,,,,1.00,100," + QByteArray::number(openContract) : buy;
        const HttpReply reply = client->request(QStringLiteral("site1"), "wt.dll", expertKey,
                                                "userid=" + expertKey + "&msg=" + message);
        if (!reply.body.startsWith("0:"))
            return false;
        openContract = openContract ? 0
                                    : QRegularExpression(QStringLiteral("(\\d+)$"))
                                          .match(morlix::fromGbk(reply.body))
                                          .captured(1)
                                          .toLongLong();
        return true;
    }
};

PushBench* bench()
{
    static PushBench shared;
    return &shared;
}

void BM_PushOneOrderToThousandSubscribers(benchmark::State& state)
{
    PushBench* b = bench();
    if (!b->ready) {
        state.SkipWithError("the bench server or its subscribers did not start");
        return;
    }
    const int packetSize = morlix::TrackHeaderSize + morlix::TrackOrderRecordSize;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!b->placeOrder()) {
            state.SkipWithError("the order was refused");
            return;
        }
        for (auto& link : b->links) {
            if (readExactly(*link, packetSize).size() != packetSize) {
                state.SkipWithError("a subscriber did not get the record");
                return;
            }
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["subscribers"] = static_cast<double>(b->links.size());
}
BENCHMARK(BM_PushOneOrderToThousandSubscribers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
