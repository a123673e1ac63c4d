// Throughput of the contest server on loopback: orders through "wt.dll" and quote requests for 100
// stocks, each beside a trivial request of the same kind to the same server in the same run, so the
// ratio says what the work itself costs. Orders and their trivial partner are HTTP/1.0 POSTs with a
// new connection each, as the client sends them; quotes and theirs are GETs on a kept connection.
// Each also reports the server's own CPU time per request (server_us), which the load of other
// programs on the machine moves far less than the rates.
//
// Quote polls as the client makes them, a new connection each, go to this server over plain HTTP and
// to a second process of the same build over HTTPS (ECDSA P-256 certificate), in the same run; over
// HTTPS also on a kept connection, as a client that reuses its https:// connections polls. The TLS
// handshake alone gives the handshakes per second.

#include "ContestClient.h"
#include "ProcessCpu.h"
#include "ServerProcess.h"
#include "TestCertificates.h"

#include "common/GbkCodec.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using morlix::test::ContestClient;
using morlix::test::HttpReply;
using morlix::test::ServerProcess;
using morlix::test::TestCertificates;

constexpr int benchAccounts = 8;

// MORLIX_BENCH_PROCESSES=2 (with MORLIX_TEST_STORE=postgres): a first process runs the market and the
// requests go to a second one on the same store, which answers quotes from the board the first writes.
bool secondProcessWanted()
{
    return qEnvironmentVariable("MORLIX_BENCH_PROCESSES") == QStringLiteral("2");
}

struct BenchServer
{
    std::unique_ptr<ServerProcess> marketProcess =
        secondProcessWanted() ? std::make_unique<ServerProcess>() : nullptr;
    ServerProcess process{QStringList{}, marketProcess ? marketProcess->store() : nullptr};
    std::unique_ptr<ContestClient> client;
    QList<QByteArray> accountKeys;
    QString quotePath;
    QList<QByteArray> orderMessages;
    bool ready = false;

    BenchServer()
    {
        if (marketProcess && !marketProcess->start()) {
            std::fprintf(stderr, "market process did not start: %s\n", qPrintable(marketProcess->errors()));
            return;
        }
        if (!process.start()) {
            std::fprintf(stderr, "server did not start: %s\n", qPrintable(process.errors()));
            return;
        }
        client = std::make_unique<ContestClient>(process.baseUrl());
        if (!client->loadKeys())
            return;
        // Several accounts, so that the funds of one do not run out during a long run.
        for (int n = 0; n < benchAccounts; ++n) {
            const QString name = QStringLiteral("bench%1").arg(n);
            if (process.admin({QStringLiteral("add-account"), name, QStringLiteral("bench123")}) != 0)
                return;
            const HttpReply login =
                client->login(QStringLiteral("site1"), name.toLatin1(), "bench123", 1, false);
            if (!login.body.startsWith("0:"))
                return;
            accountKeys.append(ContestClient::accountKeyOf(login.body.mid(2)));
        }
        const HttpReply list = client->get(QStringLiteral("ajax.xml"));
        QByteArray codes;
        int count = 0;
        for (qsizetype at = list.body.indexOf("text:'"); at >= 0 && count < 100;
             at = list.body.indexOf("text:'", at + 1), ++count) {
            const QByteArray code = list.body.mid(at + 6, 6);
            codes += (count ? "," : "") + QByteArray(code.left(2).toInt() >= 40 ? "1" : "0") + code;
        }
        quotePath =
            QStringLiteral("hq1/BinStock.dll?stock=") + QString::fromLatin1(codes) +
            QStringLiteral("&field=(zdf),zx,(rzd),bj1,sj1,cjl,cje,jkp,zsp,sj5,sl5,sj4,sl4,sj3,sl3,sj2,sl2,"
                           "sj1,sl1,bj1,bl1,bj2,bl2,bj3,bl3,bj4,bl4,bj5,bl5");
        orderMessages = {ContestClient::restingBuy(client->buyMessage("600000", QStringLiteral("浦发银行"))),
                         ContestClient::restingBuy(client->buyMessage("000001", QStringLiteral("平安银行")))};
        ready = count == 100 && !accountKeys.isEmpty();
    }
};

BenchServer& benchServer()
{
    static BenchServer server;
    return server;
}

// The same server speaking TLS only, on a data folder of its own; it serves quotes without accounts.
struct TlsBenchServer
{
    TestCertificates certificates;
    TestCertificates::Pair pair = certificates.makePair(QStringLiteral("bench"));
    std::unique_ptr<ServerProcess> process;
    bool ready = false;

    TlsBenchServer()
    {
        if (!certificates.ok()) {
            std::fprintf(stderr, "no certificates: %s\n", qPrintable(certificates.error()));
            return;
        }
        process = std::make_unique<ServerProcess>(QStringList{QStringLiteral("--tls-cert"), pair.chainFile,
                                                              QStringLiteral("--tls-key"), pair.keyFile});
        if (!process->start()) {
            std::fprintf(stderr, "TLS server did not start: %s\n", qPrintable(process->errors()));
            return;
        }
        ready = true;
    }

    std::unique_ptr<ContestClient> client(bool freshConnections) const
    {
        auto made = std::make_unique<ContestClient>(process->baseUrl());
        made->setCaFile(certificates.caFile());
        made->setFreshConnections(freshConnections);
        return made;
    }
};

TlsBenchServer& tlsBenchServer()
{
    static TlsBenchServer server;
    return server;
}

void requireReady(benchmark::State& state, const BenchServer& server)
{
    if (!server.ready)
        state.SkipWithError("the server did not start or was not seeded");
}

// Reports the server's CPU time per iteration of the benchmark it lives in.
class ServerCpu
{
public:
    ServerCpu(benchmark::State& state, const BenchServer& server) : ServerCpu(state, server.process) {}
    ServerCpu(benchmark::State& state, const ServerProcess& process)
        : m_state(state), m_pid(static_cast<pid_t>(process.pid())),
          m_start(morlix::bench::processCpuMicros(m_pid))
    {
    }
    ServerCpu(const ServerCpu&) = delete;
    ServerCpu& operator=(const ServerCpu&) = delete;
    ~ServerCpu()
    {
        const double used = morlix::bench::processCpuMicros(m_pid) - m_start;
        if (m_state.iterations() > 0)
            m_state.counters["server_us"] = used / static_cast<double>(m_state.iterations());
    }

private:
    benchmark::State& m_state;
    pid_t m_pid;
    double m_start;
};

void BM_TrivialPost(benchmark::State& state)
{
    BenchServer& server = benchServer();
    requireReady(state, server);
    const ServerCpu cpu(state, server);
    for (auto _ : state) {
        // Routed and refused at once: no user id.
        const HttpReply reply = server.client->post(QStringLiteral("site1/dll/money.dll"), "time=1200", {});
        if (!reply.body.startsWith("1:"))
            state.SkipWithError("unexpected reply");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OrderThroughWt(benchmark::State& state)
{
    BenchServer& server = benchServer();
    requireReady(state, server);
    const ServerCpu cpu(state, server);
    // Each account buys and then cancels that buy, so its funds never run out and every order stays
    // valid however long the run is.
    QList<QByteArray> openContracts(server.accountKeys.size());
    qint64 n = 0;
    for (auto _ : state) {
        const qint64 round = n / 2;
        const auto account = static_cast<qsizetype>(round % server.accountKeys.size());
        const QByteArray& key = server.accountKeys[account];
        const QByteArray& buy =
            server.orderMessages[static_cast<qsizetype>(round % server.orderMessages.size())];
        const bool buying = n % 2 == 0;
        const QByteArray message = buying ? buy : "d" + buy.mid(1) + ',' + openContracts[account];
        const HttpReply reply =
            server.client->request(QStringLiteral("site1"), "wt.dll", key,
                                   "userid=" + key + "&username=bench&teamid=1&msg=" + message);
        if (!reply.body.startsWith("0:") && !reply.body.startsWith("1:"))
            state.SkipWithError("unexpected reply");
        if (reply.body.startsWith("0:")) {
            state.counters["accepted"] += 1;
            if (buying)
                openContracts[account] = ContestClient::contractOf(reply.body);
        }
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TrivialGet(benchmark::State& state)
{
    BenchServer& server = benchServer();
    requireReady(state, server);
    const ServerCpu cpu(state, server);
    for (auto _ : state) {
        const HttpReply reply = server.client->get(QStringLiteral("site1/client/online.asp"));
        if (!reply.body.startsWith("MORLIX:"))
            state.SkipWithError("unexpected reply");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Quote100Stocks(benchmark::State& state)
{
    BenchServer& server = benchServer();
    requireReady(state, server);
    // The first reply is checked record by record; the later ones by size, so that the benchmark's
    // own client spends on each no more than reading it.
    const HttpReply first = server.client->get(server.quotePath);
    if (first.body.count(';') < 99)
        state.SkipWithError("short quote reply");
    const qsizetype leastSize = first.body.size() * 9 / 10;
    const ServerCpu cpu(state, server);
    for (auto _ : state) {
        const HttpReply reply = server.client->get(server.quotePath);
        if (reply.body.size() < leastSize)
            state.SkipWithError("short quote reply");
    }
    state.SetItemsProcessed(state.iterations());
}

// One quote poll for 100 stocks on a connection of its own, over plain HTTP or HTTPS.
void quotePolls(benchmark::State& state, ContestClient& client, const ServerProcess& process)
{
    const QString path = benchServer().quotePath;
    const HttpReply first = client.get(path);
    if (first.body.count(';') < 99) {
        state.SkipWithError(qPrintable(QStringLiteral("short quote reply: %1").arg(first.transportError)));
        return;
    }
    const qsizetype leastSize = first.body.size() * 9 / 10;
    const ServerCpu cpu(state, process);
    for (auto _ : state) {
        const HttpReply reply = client.get(path);
        if (reply.body.size() < leastSize)
            state.SkipWithError("short quote reply");
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_QuotePollHttp(benchmark::State& state)
{
    BenchServer& server = benchServer();
    requireReady(state, server);
    ContestClient client(server.process.baseUrl());
    client.setFreshConnections(true);
    quotePolls(state, client, server.process);
}

void BM_QuotePollHttps(benchmark::State& state)
{
    const TlsBenchServer& server = tlsBenchServer();
    if (!server.ready || !benchServer().ready) {
        state.SkipWithError("the TLS server did not start");
        return;
    }
    quotePolls(state, *server.client(true), *server.process);
}

void BM_QuotePollHttpsKept(benchmark::State& state)
{
    const TlsBenchServer& server = tlsBenchServer();
    if (!server.ready || !benchServer().ready) {
        state.SkipWithError("the TLS server did not start");
        return;
    }
    quotePolls(state, *server.client(false), *server.process);
}

// A new connection that does its TLS handshake and closes, sending no request.
void BM_TlsHandshake(benchmark::State& state)
{
    const TlsBenchServer& server = tlsBenchServer();
    if (!server.ready) {
        state.SkipWithError("the TLS server did not start");
        return;
    }
    CURL* curl = curl_easy_init();
    const QByteArray url = server.process->baseUrl().toUtf8();
    const QByteArray caFile = server.certificates.caFile().toUtf8();
    const ServerCpu cpu(state, *server.process);
    for (auto _ : state) {
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        if (curl_easy_perform(curl) != CURLE_OK)
            state.SkipWithError("handshake failed");
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TrivialPost)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_OrderThroughWt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(4000);
BENCHMARK(BM_TrivialGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Quote100Stocks)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QuotePollHttp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QuotePollHttps)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QuotePollHttpsKept)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TlsHandshake)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
