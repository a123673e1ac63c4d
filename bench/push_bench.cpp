// Push latency of the tracking server: one order of an expert, placed through "wt.dll", reaches 1,000
// subscribers signed in on their own tracking links. Each iteration is timed from the order request
// until the last subscriber has read the whole record; orders alternate between a resting buy and its
// cancel, so every one of them is pushed.
//
// The set-up goes through the paths a contest uses (one admin batch for the accounts, the HTTP sign-in
// for the sessions, the tracking login for the links), so that it follows the server as it changes
// instead of the tables as they once were. Any step that fails ends the program with its reason.

#include "ContestClient.h"
#include "ServerProcess.h"

#include "common/GbkCodec.h"
#include "protocol/TrackProtocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using morlix::test::ContestClient;
using morlix::test::HttpReply;
using morlix::test::ServerProcess;

constexpr int subscriberCount = 1000;
constexpr int siteId = 1;
constexpr int waitMs = 10000;
const QByteArray password = "push123";
const QByteArray expertName = "pushexpert";

QByteArray readExactly(QTcpSocket& socket, qsizetype size)
{
    while (socket.bytesAvailable() < size) {
        if (!socket.waitForReadyRead(waitMs))
            return {};
    }
    return socket.read(size);
}

QByteArray subscriberName(int n)
{
    return "push" + QByteArray::number(n);
}

QString replyText(const HttpReply& reply)
{
    return reply.transportError.isEmpty() ? morlix::fromGbk(reply.body) : reply.transportError;
}

// The server, the expert's session and the subscribers' tracking links, or why they could not be had.
class PushBench
{
public:
    // Empty when everything stands.
    QString setUp()
    {
        // Started from the main thread, which lives as long as the program: the server ends with it.
        if (!m_process.start())
            return QStringLiteral("the server did not start: ") + m_process.errors();
        if (QString failed = addAccounts(); !failed.isEmpty())
            return failed;
        m_client = std::make_unique<ContestClient>(m_process.baseUrl());
        if (!m_client->loadKeys())
            return QStringLiteral("config.ini gave no token keys");
        const std::optional<QByteArray> expertKey = signIn(expertName);
        if (!expertKey)
            return m_failure;
        m_expertKey = *expertKey;
        m_buy = ContestClient::restingBuy(m_client->buyMessage("600000", QStringLiteral("浦发银行")));
        std::vector<QByteArray> keys;
        for (int n = 0; n < subscriberCount; ++n) {
            const std::optional<QByteArray> key = signIn(subscriberName(n));
            if (!key)
                return m_failure;
            keys.push_back(*key);
        }
        return openLinks(keys);
    }

    // Places the next order (a resting buy, or the cancel of the last one); false when it is refused.
    bool placeOrder()
    {
        const QByteArray message =
            m_openContract.isEmpty() ? m_buy : "d,600000,,,,1.00,100," + m_openContract;
        const HttpReply reply = m_client->request(QStringLiteral("site1"), "wt.dll", m_expertKey,
                                                  "userid=" + m_expertKey + "&msg=" + message);
        if (!reply.body.startsWith("0:"))
            return false;
        m_openContract = m_openContract.isEmpty() ? ContestClient::contractOf(reply.body) : QByteArray();
        return true;
    }

    std::vector<std::unique_ptr<QTcpSocket>>& links() { return m_links; }

private:
    QString addAccounts()
    {
        // The batch holds passwords; the temporary folder is readable by this user alone.
        QTemporaryDir folder;
        QFile batch(folder.filePath(QStringLiteral("accounts.txt")));
        if (!folder.isValid() || !batch.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the admin batch");
        batch.write("add-account " + expertName + ' ' + password + "\nmake-expert " + expertName + '\n');
        for (int n = 0; n < subscriberCount; ++n) {
            const QByteArray name = subscriberName(n);
            batch.write("add-account " + name + ' ' + password + "\ngrant-tracking " + name + "\nfollow " +
                        name + ' ' + expertName + '\n');
        }
        batch.close();
        QString output;
        if (m_process.admin({QStringLiteral("batch"), batch.fileName()}, &output) != 0)
            return QStringLiteral("the admin batch failed: ") + output.trimmed().section(u'\n', -1);
        return {};
    }

    std::optional<QByteArray> signIn(const QByteArray& name)
    {
        const HttpReply reply = m_client->login(QStringLiteral("site1"), name, password, siteId, false);
        if (!reply.body.startsWith("0:")) {
            m_failure = QStringLiteral("the sign-in of %1 was refused: %2")
                            .arg(QString::fromLatin1(name), replyText(reply));
            return std::nullopt;
        }
        return ContestClient::accountKeyOf(reply.body.mid(2));
    }

    QString openLinks(const std::vector<QByteArray>& keys)
    {
        for (const QByteArray& key : keys) {
            auto link = std::make_unique<QTcpSocket>();
            link->connectToHost(QStringLiteral("127.0.0.1"), m_process.trackPort());
            if (!link->waitForConnected(waitMs))
                return QStringLiteral("tracking link %1 did not connect: %2")
                    .arg(m_links.size() + 1)
                    .arg(link->errorString());
            const morlix::Result<morlix::TrackHeader> greeting =
                morlix::TrackHeader::fromBytes(readExactly(*link, morlix::TrackHeaderSize));
            if (!greeting || greeting->Type != morlix::ptConnected)
                return QStringLiteral("tracking link %1 got no greeting").arg(m_links.size() + 1);
            link->write(morlix::BuildTrackLogin(*greeting, key, siteId));
            m_links.push_back(std::move(link));
        }
        for (std::size_t n = 0; n < m_links.size(); ++n) {
            const morlix::Result<morlix::TrackHeader> header =
                morlix::TrackHeader::fromBytes(readExactly(*m_links[n], morlix::TrackHeaderSize));
            if (!header || header->Type != morlix::ptLoginOk)
                return QStringLiteral("the tracking login of %1 was refused")
                    .arg(QString::fromLatin1(subscriberName(static_cast<int>(n))));
            readExactly(*m_links[n], header->Length);
        }
        return {};
    }

    ServerProcess m_process;
    std::unique_ptr<ContestClient> m_client;
    std::vector<std::unique_ptr<QTcpSocket>> m_links;
    QByteArray m_expertKey;
    QByteArray m_buy;
    QByteArray m_openContract;
    QString m_failure;
};

PushBench* g_bench = nullptr;

void BM_PushOneOrderToThousandSubscribers(benchmark::State& state)
{
    const int packetSize = morlix::TrackHeaderSize + morlix::TrackOrderRecordSize;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!g_bench->placeOrder()) {
            state.SkipWithError("the order was refused");
            return;
        }
        for (auto& link : g_bench->links()) {
            if (readExactly(*link, packetSize).size() != packetSize) {
                state.SkipWithError("a subscriber did not get the record");
                return;
            }
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["subscribers"] = static_cast<double>(g_bench->links().size());
}
BENCHMARK(BM_PushOneOrderToThousandSubscribers)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int status = 0;
    {
        PushBench bench;
        std::fprintf(stderr, "push_bench: setting up %d subscribers...\n", subscriberCount);
        if (const QString failed = bench.setUp(); !failed.isEmpty()) {
            std::fprintf(stderr, "push_bench: set-up failed: %s\n", qPrintable(failed));
            status = 1;
        } else {
            g_bench = &bench;
            benchmark::RunSpecifiedBenchmarks();
            g_bench = nullptr;
        }
    }
    benchmark::Shutdown();
    curl_global_cleanup();
    return status;
}
