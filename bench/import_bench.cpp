// Order latency while "admin import-accounts" opens a class of contestants in the same store: a steady
// stream of orders through wt.dll (a resting buy, then its cancel) is timed first on its own, then
// while the import runs, and the two are reported side by side (p50, p99, worst), with the import's
// own time. A program of its own (see docs/server.md), not a Google Benchmark: one import is one
// measurement.
//   import_bench [--accounts N] [--baseline-seconds S] [--orders-per-second R]

#include "ContestClient.h"
#include "Latencies.h"
#include "ServerProcess.h"

#include "common/GbkCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

using morlix::bench::Latencies;
using morlix::test::ContestClient;
using morlix::test::HttpReply;
using morlix::test::ServerProcess;

struct Settings
{
    int accounts = 10000;
    int baselineSeconds = 20;
    int ordersPerSecond = 20;
};

// Options come in name and value pairs after the program name, and each value must be a whole
// number of at least 1. On false, settings may already hold the pairs read before the bad one.
bool readSettings(const QStringList& arguments, Settings& settings)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        bool ok = false;
        const int value = arguments[i + 1].toInt(&ok);
        if (!ok || value < 1)
            return false;
        if (arguments[i] == QStringLiteral("--accounts"))
            settings.accounts = value;
        else if (arguments[i] == QStringLiteral("--baseline-seconds"))
            settings.baselineSeconds = value;
        else if (arguments[i] == QStringLiteral("--orders-per-second"))
            settings.ordersPerSecond = value;
        else
            return false;
    }
    // Complete pairs plus the program name make an odd count: "--accounts 500" gives 3 entries and
    // passes, while a lone "--accounts" gives 2, which the loop never looks at and which is
    // refused here.
    return arguments.size() % 2 == 1;
}

// Row n = 5 reads imp5,pass-39595,选手5,prize with the nickname in GBK; rows 0, 5, 10 and so on join
// prize, the others free. An empty path means that the file could not be written.
QString writeContestants(const QTemporaryDir& dir, int count)
{
    QByteArray text = "name,password,nickname,contest\r\n";
    for (int n = 0; n < count; ++n)
        text += "imp" + QByteArray::number(n) + ",pass-" + QByteArray::number(n * 7919) + "," +
                morlix::toGbk(u"选手") + QByteArray::number(n) + (n % 5 == 0 ? ",prize\r\n" : ",free\r\n");
    const QString path = dir.filePath(QStringLiteral("class.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

// Buys and cancels alternate across calls of run, not just within one: a phase that ends on a buy
// leaves its contract here, and the next phase starts by cancelling it. The client is held by
// reference and must outlive the stream.
class OrderStream
{
public:
    // Whole milliseconds between orders: 20 per second gives 50, 30 gives 33, and anything above
    // 1000 gives 0, so orders then follow each other without a pause.
    OrderStream(ContestClient& client, QByteArray key, int perSecond)
        : m_client(client), m_key(std::move(key)), m_intervalMs(1000 / perSecond),
          m_buy(ContestClient::restingBuy(client.buyMessage("600000", QStringLiteral("浦发银行"))))
    {
    }

    // Places orders at the stream's pace until `done` says so; every order's time goes to `into`.
    // False when an order is refused.
    bool run(const std::function<bool()>& done, Latencies& into)
    {
        QElapsedTimer paced;
        paced.start();
        // Due times are counted from the start of the run, not from the last reply. At 50 ms, a
        // first order that takes 120 ms makes those due at 50 and 100 go out at once, which keeps
        // the average rate. Each latency still starts at the actual send, so time spent behind
        // schedule is not part of it.
        qint64 due = 0;
        while (!done()) {
            const qint64 wait = due - paced.elapsed();
            if (wait > 0)
                QThread::msleep(static_cast<unsigned long>(wait));
            due += m_intervalMs;
            const QByteArray message = m_contract.isEmpty() ? m_buy : "d,600000,,,,1.00,100," + m_contract;
            QElapsedTimer timer;
            timer.start();
            const HttpReply reply = m_client.request(QStringLiteral("site1"), "wt.dll", m_key,
                                                     "userid=" + m_key + "&msg=" + message);
            // Nanoseconds to milliseconds, taken before the reply is checked, so that checking and
            // parsing stay out of the figure.
            into.add(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (!reply.body.startsWith("0:")) {
                std::fprintf(stderr, "order refused: %s\n", qPrintable(morlix::fromGbk(reply.body)));
                return false;
            }
            // A buy's reply supplies the contract that the next order cancels; after a cancel the
            // empty value selects a buy again.
            m_contract = m_contract.isEmpty() ? ContestClient::contractOf(reply.body) : QByteArray();
        }
        return true;
    }

private:
    ContestClient& m_client;
    QByteArray m_key;
    int m_intervalMs;
    QByteArray m_buy;
    // Contract of the resting buy still to be cancelled; empty when the next order is a buy.
    QByteArray m_contract;
};

void report(const char* phase, const Latencies& latencies)
{
    std::printf("%-14s %6d orders  p50 %7.2f ms  p99 %7.2f ms  worst %7.2f ms\n", phase, latencies.count(),
                latencies.percentile(0.5), latencies.percentile(0.99), latencies.percentile(1.0));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Settings settings;
    if (!readSettings(QCoreApplication::arguments(), settings)) {
        std::fprintf(stderr,
                     "usage: import_bench [--accounts N] [--baseline-seconds S] [--orders-per-second R]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = writeContestants(dir, settings.accounts);
    ServerProcess server;
    if (file.isEmpty() || !server.start()) {
        std::fprintf(stderr, "the server did not start: %s\n", qPrintable(server.errors()));
        return 1;
    }
    ContestClient client(server.baseUrl());
    // Without the token keys no login is tried, and the empty reply then fails the same "0:" check
    // as a refused one.
    const HttpReply login =
        client.loadKeys() ? client.login(QStringLiteral("site1"), "demo", "demo123", 1, false) : HttpReply{};
    if (!login.body.startsWith("0:")) {
        std::fprintf(stderr, "demo cannot sign in\n");
        return 1;
    }
    OrderStream orders(client, ContestClient::accountKeyOf(login.body.mid(2)), settings.ordersPerSecond);

    Latencies alone;
    QElapsedTimer baseline;
    baseline.start();
    // The time is checked only between orders, so the last one may end a little after the baseline
    // does.
    if (!orders.run([&] { return baseline.elapsed() >= settings.baselineSeconds * 1000; }, alone))
        return 1;

    Latencies hashing;
    Latencies writing;
    // Started before the process is launched, so its start-up counts towards the hashing time.
    QElapsedTimer importTime;
    importTime.start();
    const std::unique_ptr<QProcess> import = server.startAdmin({QStringLiteral("import-accounts"), file});
    QByteArray said;
    // Polled before every order on the thread that places them. Output is gathered in said, so a
    // message split over two reads is still found, and it is read after the state check, so the
    // last poll also collects what the command printed before it ended.
    const auto finished = [&] {
        // waitForFinished says false again once the process has ended.
        const bool done = import->state() == QProcess::NotRunning || import->waitForFinished(0);
        said += import->readAll();
        return done;
    };
    // The command says when it has hashed the passwords and begins to write.
    if (!orders.run([&] { return finished() || said.contains("Writing the accounts"); }, hashing))
        return 1;
    // Noticed only between orders, so the boundary can be late by about one interval and one
    // order. If the command ends without the message, this run stops too and the writing run
    // places no orders.
    const qint64 hashedMs = importTime.elapsed();
    if (!orders.run(finished, writing))
        return 1;
    const qint64 importMs = importTime.elapsed();
    // The exit code means something only once the process has ended, which the writing run has
    // just waited for.
    if (import->exitCode() != 0) {
        std::fprintf(stderr, "the import failed: %s\n", said.constData());
        return 1;
    }
    std::printf("%s\nin %.1f s (hashing %.1f s, writing %.1f s), %d orders/s placed meanwhile\n",
                said.trimmed().constData(), static_cast<double>(importMs) / 1000.0,
                static_cast<double>(hashedMs) / 1000.0, static_cast<double>(importMs - hashedMs) / 1000.0,
                settings.ordersPerSecond);
    report("without import", alone);
    report("while hashing", hashing);
    report("while writing", writing);
    // Percentiles cannot be combined from two finished figures, so the samples of both phases are
    // pooled and ranked anew.
    Latencies during = hashing;
    during.merge(writing);
    report("during import", during);
    return 0;
}
