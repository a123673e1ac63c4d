// Push cost of the tracking server: one order of an expert, placed through "wt.dll", reaches every
// subscriber that follows the expert, each on a tracking link of its own; 1,000 and 10,000 followers by
// default (--subscribers=LIST for other audiences). Each iteration is timed from the order request until
// the last follower has read the whole record, and the server process's CPU time meanwhile is counted
// (server_cpu_ms per order; the aim at 10,000 followers is 100 ms). Orders alternate between a resting
// buy and its cancel, so that every one of them is pushed.
//
// The accounts, subscriptions and sessions are written through the server's own store code
// (PushAudience); the experts sign in over HTTP and the links log in as the client does. Every read is
// checked: a set-up that fails ends the program with its reason, and a push that is missing or not the
// order's fails the benchmark with a message.

#include "ContestClient.h"
#include "ContestServer.h"
#include "ProcessCpu.h"
#include "PushAudience.h"
#include "ServerProcess.h"

#include "common/Clock.h"
#include "common/GbkCodec.h"
#include "protocol/TrackProtocol.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

using morlix::Result;
using morlix::bench::PushAudience;
using morlix::test::ContestClient;
using morlix::test::HttpReply;
using morlix::test::ServerProcess;

constexpr int waitMs = 10000;
constexpr int pushPacketSize = morlix::TrackHeaderSize + morlix::TrackOrderRecordSize;

QByteArray readExactly(QTcpSocket& socket, qsizetype size)
{
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(waitMs))
            return {};
    }
    return socket.read(size);
}

QString replyText(const HttpReply& reply)
{
    return reply.transportError.isEmpty() ? morlix::fromGbk(reply.body) : reply.transportError;
}

// "--subscribers=1000,10000": the audience of each benchmark.
Result<QList<int>> audienceSizesOf(int argc, char** argv)
{
    using Sizes = Result<QList<int>>;
    QList<int> sizes{1000, 10000};
    constexpr char option[] = "--subscribers=";
    for (int n = 1; n < argc; ++n) {
        const QByteArray argument(argv[n]);
        if (!argument.startsWith(option))
            return Sizes::failure(QStringLiteral("unknown option %1").arg(QString::fromLocal8Bit(argument)));
        sizes.clear();
        for (const QByteArray& text : argument.mid(qsizetype{sizeof option} - 1).split(',')) {
            bool numeric = false;
            const int size = text.toInt(&numeric);
            if (!numeric || size < 1 || size > 15000)
                return Sizes::failure(QStringLiteral("--subscribers takes counts from 1 to 15000"));
            sizes.append(size);
        }
    }
    return sizes;
}

// A link for each subscriber, and the process's own for the HTTP client, beyond the usual 1,024.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The server, the experts' sessions and the subscribers' tracking links, or why they could not be had.
class PushBench
{
public:
    struct Expert
    {
        PushAudience::Expert audience;
        QByteArray key;
        QByteArray openContract;
    };

    explicit PushBench(const morlix::Clock& clock) : m_clock(clock) { m_process.setDemoAccounts(false); }

    // Empty when everything stands.
    QString setUp(const QList<int>& audienceSizes)
    {
        // Started from the main thread, which lives as long as the program: the server ends with it.
        if (!m_process.start())
            return QStringLiteral("the server did not start: ") + m_process.errors();
        if (QString failed = openAudience(audienceSizes); !failed.isEmpty())
            return failed;
        m_client = std::make_unique<ContestClient>(m_process.baseUrl());
        if (!m_client->loadKeys())
            return QStringLiteral("config.ini gave no token keys");
        m_buy = ContestClient::restingBuy(m_client->buyMessage("600000", QStringLiteral("浦发银行")));
        for (Expert& expert : m_experts) {
            const HttpReply reply =
                m_client->login(QStringLiteral("site1"), expert.audience.name, morlix::bench::pushPassword,
                                morlix::bench::pushSiteId, false);
            if (!reply.body.startsWith("0:"))
                return QStringLiteral("the sign-in of %1 was refused: %2")
                    .arg(QString::fromLatin1(expert.audience.name), replyText(reply));
            expert.key = ContestClient::accountKeyOf(reply.body.mid(2));
        }
        return openLinks();
    }

    qsizetype expertCount() const { return m_experts.size(); }
    Expert& expert(qsizetype n) { return m_experts[n]; }
    pid_t serverPid() const { return static_cast<pid_t>(m_process.pid()); }

    // Places the expert's next order (a resting buy, or the cancel of the last one); empty when it was
    // taken, with `orderNo` set to the number its push carries.
    QString placeOrder(Expert& expert, QByteArray& orderNo)
    {
        const bool cancel = !expert.openContract.isEmpty();
        const QByteArray message = cancel ? "d,600000,,,,1.00,100," + expert.openContract : m_buy;
        const HttpReply reply = m_client->request(QStringLiteral("site1"), "wt.dll", expert.key,
                                                  "userid=" + expert.key + "&msg=" + message);
        if (!reply.body.startsWith("0:"))
            return QStringLiteral("the order was refused: ") + replyText(reply);
        orderNo = cancel ? expert.openContract : ContestClient::contractOf(reply.body);
        expert.openContract = cancel ? QByteArray() : orderNo;
        return {};
    }

    // Reads one push from each of the first `count` links; empty when each is the record of `orderNo`.
    QString readPushes(qsizetype count, const QByteArray& orderNo, const QByteArray& expertKey)
    {
        for (qsizetype n = 0; n < count; ++n) {
            const QByteArray packet = readExactly(*m_links[n], pushPacketSize);
            if (packet.size() != pushPacketSize)
                return QStringLiteral("subscriber %1 got no push of order %2 within %3 s")
                    .arg(n)
                    .arg(QString::fromLatin1(orderNo))
                    .arg(waitMs / 1000);
            const morlix::TrackHeader header = morlix::TrackHeader::fromBytes(packet).value();
            if (!morlix::IsValidTrackHeader(packet) || header.Type != morlix::ptMatchData ||
                header.Length != morlix::TrackOrderRecordSize)
                return QStringLiteral(
                           "subscriber %1 got a packet of type %2 and length %3 instead of one record")
                    .arg(n)
                    .arg(header.Type)
                    .arg(header.Length);
            const Result<morlix::TrackOrderRecord> record =
                morlix::decodeTrackOrderRecord(QByteArrayView(packet).sliced(morlix::TrackHeaderSize));
            if (!record || record->OrderNo != orderNo || record->ExpertId != expertKey)
                return QStringLiteral(
                           "subscriber %1 got a record of order %2 of %3 instead of order %4 of %5")
                    .arg(n)
                    .arg(QString::fromLatin1(record ? record->OrderNo : QByteArray()),
                         QString::fromLatin1(record ? record->ExpertId : QByteArray()),
                         QString::fromLatin1(orderNo), QString::fromLatin1(expertKey));
        }
        return {};
    }

    // A heartbeat on every link and its answer, so that no link falls silent for the server's limit
    // however long the run; empty when each was answered.
    QString keepAlive()
    {
        for (std::size_t n = 0; n < m_links.size(); ++n) {
            m_links[n]->write(morlix::BuildTrackRequest(
                morlix::ptHeartbeat, m_keys[static_cast<qsizetype>(n)], morlix::bench::pushSiteId));
            m_links[n]->flush();
        }
        for (std::size_t n = 0; n < m_links.size(); ++n) {
            const QByteArray answer = readExactly(*m_links[n], morlix::TrackHeaderSize);
            if (answer.size() != morlix::TrackHeaderSize ||
                morlix::TrackHeader::fromBytes(answer)->Type != morlix::ptHeartbeat)
                return QStringLiteral("subscriber %1 got no answer to its heartbeat").arg(n);
        }
        return {};
    }

private:
    QString openAudience(const QList<int>& audienceSizes)
    {
        std::optional<morlix::server::DatabaseLocation> chosen;
        if (!m_process.store()->databaseUrl().isEmpty()) {
            const Result<morlix::server::DatabaseLocation> parsed =
                morlix::server::DatabaseLocation::parse(m_process.store()->databaseUrl());
            if (!parsed)
                return parsed.error();
            chosen = *parsed;
        }
        const Result<std::unique_ptr<morlix::server::Database>> database = morlix::server::Database::connect(
            morlix::server::databaseLocationOf(chosen, m_process.dataDir()), m_clock);
        if (!database)
            return QStringLiteral("cannot open the server's store: ") + database.error();
        const Result<PushAudience> audience =
            morlix::bench::openPushAudience((*database)->handle(), m_clock, audienceSizes);
        if (!audience)
            return QStringLiteral("cannot open the accounts: ") + audience.error();
        for (const PushAudience::Expert& expert : audience->experts)
            m_experts.append({expert, {}, {}});
        m_keys = audience->subscriberKeys;
        return {};
    }

    // The links open in batches: the server looks at every link it holds whenever it wakes, so one link
    // at a time would cost it a look at thousands of links for each. A batch stays below the port's
    // listen backlog, beyond which a connection waits for the kernel to retry it.
    QString openLinks()
    {
        constexpr qsizetype linksAtOnce = 250;
        for (qsizetype first = 0; first < m_keys.size(); first += linksAtOnce) {
            const qsizetype end = std::min(first + linksAtOnce, m_keys.size());
            for (qsizetype n = first; n < end; ++n) {
                m_links.push_back(std::make_unique<QTcpSocket>());
                m_links.back()->connectToHost(QStringLiteral("127.0.0.1"), m_process.trackPort());
            }
            for (qsizetype n = first; n < end; ++n) {
                if (QString failed = logIn(n); !failed.isEmpty())
                    return failed;
            }
            for (qsizetype n = first; n < end; ++n) {
                if (QString failed = readLoginAnswer(n); !failed.isEmpty())
                    return failed;
            }
        }
        return {};
    }

    QString logIn(qsizetype n)
    {
        QTcpSocket& link = *m_links[static_cast<std::size_t>(n)];
        if (!link.waitForConnected(waitMs))
            return QStringLiteral("tracking link %1 did not connect: %2").arg(n).arg(link.errorString());
        const QByteArray greeting = readExactly(link, morlix::TrackHeaderSize);
        if (greeting.size() != morlix::TrackHeaderSize ||
            morlix::TrackHeader::fromBytes(greeting)->Type != morlix::ptConnected)
            return QStringLiteral("tracking link %1 got no greeting").arg(n);
        link.write(morlix::BuildTrackLogin(morlix::TrackHeader::fromBytes(greeting).value(), m_keys[n],
                                           morlix::bench::pushSiteId));
        link.flush();
        return {};
    }

    QString readLoginAnswer(qsizetype n)
    {
        QTcpSocket& link = *m_links[static_cast<std::size_t>(n)];
        const QByteArray answer = readExactly(link, morlix::TrackHeaderSize);
        const morlix::TrackHeader header = answer.size() == morlix::TrackHeaderSize
                                               ? morlix::TrackHeader::fromBytes(answer).value()
                                               : morlix::TrackHeader{};
        if (header.Type != morlix::ptLoginOk)
            return QStringLiteral("the tracking login of subscriber %1 was refused (answer type %2)")
                .arg(n)
                .arg(header.Type);
        if (readExactly(link, header.Length).size() != header.Length)
            return QStringLiteral("subscriber %1 got no whole expert list").arg(n);
        return {};
    }

    const morlix::Clock& m_clock;
    ServerProcess m_process;
    std::unique_ptr<ContestClient> m_client;
    QList<Expert> m_experts;
    QList<QByteArray> m_keys;
    std::vector<std::unique_ptr<QTcpSocket>> m_links;
    QByteArray m_buy;
};

void pushOneOrder(benchmark::State& state, PushBench* bench, qsizetype expertIndex)
{
    PushBench::Expert& expert = bench->expert(expertIndex);
    if (const QString failed = bench->keepAlive(); !failed.isEmpty()) {
        state.SkipWithError(qPrintable(failed));
        return;
    }
    double serverCpuMicros = 0.0;
    for (auto _ : state) {
        const double cpuBefore = morlix::bench::processCpuMicros(bench->serverPid());
        QElapsedTimer timer;
        timer.start();
        QByteArray orderNo;
        QString failed = bench->placeOrder(expert, orderNo);
        if (failed.isEmpty())
            failed = bench->readPushes(expert.audience.followers, orderNo, expert.key);
        if (!failed.isEmpty()) {
            state.SkipWithError(qPrintable(failed));
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        serverCpuMicros += morlix::bench::processCpuMicros(bench->serverPid()) - cpuBefore;
    }
    state.counters["subscribers"] = expert.audience.followers;
    state.counters["server_cpu_ms"] =
        benchmark::Counter(serverCpuMicros / 1000.0, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const Result<QList<int>> audienceSizes = audienceSizesOf(argc, argv);
    if (!audienceSizes) {
        std::fprintf(stderr, "push_bench: %s\n", qPrintable(audienceSizes.error()));
        return 2;
    }
    raiseOpenFileLimit();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    {
        PushBench bench(morlix::SystemClock::instance());
        std::fprintf(stderr, "push_bench: setting up...\n");
        if (const QString failed = bench.setUp(*audienceSizes); !failed.isEmpty()) {
            std::fprintf(stderr, "push_bench: set-up failed: %s\n", qPrintable(failed));
            status = 1;
        } else {
            for (qsizetype n = 0; n < bench.expertCount(); ++n) {
                const std::string name =
                    "BM_PushOneOrder/followers:" + std::to_string(bench.expert(n).audience.followers);
                benchmark::RegisterBenchmark(name.c_str(), pushOneOrder, &bench, n)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(20);
            }
            benchmark::RunSpecifiedBenchmarks();
        }
    }
    benchmark::Shutdown();
    curl_global_cleanup();
    return status;
}
