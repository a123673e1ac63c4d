// contest_load: plays N contestants against one or more contest servers. Each signs in with its
// password, polls quotes every few seconds and places and cancels orders at a given rate, as the
// client does (a new connection per request, HTTP/1.0 posts with the token cookie). It reports
// requests per second, latency percentiles, errors, and the server processes' CPU time per request
// and per contestant, read from /proc, which is what a capacity estimate rests on: the tool shares
// the machine with the servers, so the rate it reaches says less than the CPU the servers used.

#include "ContestClient.h"
#include "Latencies.h"
#include "LoadOptions.h"
#include "ProcessCpu.h"

#include "common/GbkCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

using morlix::bench::Latencies;
using morlix::bench::LoadOptions;
using morlix::test::ContestClient;
using morlix::test::HttpReply;
using SteadyClock = std::chrono::steady_clock;

// One stream shared by all writers, so that their output keeps its order.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The values 0 and 1 index Contestant::busy and LoadRun::m_latency, so a further kind needs both
// arrays enlarged.
enum class Kind { Quote, Order };

// What has to be remembered about one played account between its requests. prepare() and signIn()
// fill it; after that start() and finish() change only `busy` and `openContract`.
struct Contestant
{
    // Index into both m_options.servers and m_clients, which have the same order.
    int server = 0;
    QByteArray name;
    // Taken from the sign-in reply; each order sends it and has it in its token.
    QByteArray key;
    QString quotePath;
    QByteArray openContract; // of the resting buy that the next order cancels
    // One flag per Kind: a poll may be out together with an order, but two orders of one
    // contestant never overlap, so `openContract` cannot change while an order is out.
    bool busy[2] = {false, false};
};

struct Due
{
    SteadyClock::time_point when;
    int contestant;
    Kind kind;
    // Used by std::greater in m_due, which turns the queue round: its top is the earliest entry,
    // not the latest.
    bool operator>(const Due& other) const { return when > other.when; }
};

// All that one request needs until libcurl is done with it. start() allocates it, the handle
// carries its address, and the message loop in run() deletes it. It must not move meanwhile,
// because libcurl writes into `body` and reads `post` in place.
struct Transfer
{
    int contestant = 0;
    Kind kind = Kind::Quote;
    bool cancel = false;
    SteadyClock::time_point started;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    QByteArray url;
    QByteArray post;
    QByteArray body;
};

// libcurl may deliver a reply in several pieces, hence the append. Returning anything but the full
// byte count would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// `quotes`, `orders` and `cancels` count replies with status 200, including the short and the
// refused ones; transport and HTTP errors are not part of them.
struct Counts
{
    int quotes = 0;
    int orders = 0;
    int cancels = 0;
    int transportErrors = 0;
    int httpErrors = 0;
    int shortQuotes = 0;
    int refused = 0;
    int skipped = 0; // due while the contestant's previous request of that kind was still out
};

// One load test, used in the order prepare(), then run() if that succeeded. The measured part is a
// single-threaded loop: m_due says what to start and when, m_multi carries the requests that are
// out, and finish() books the results that report() prints.
class LoadRun
{
public:
    // The fixed seed makes the first due times, counted from the start, the same in every run with
    // equal options.
    explicit LoadRun(LoadOptions options) : m_options(std::move(options)), m_random(20261216) {}

    bool prepare();
    void run();

private:
    bool createAccounts();
    bool signIn();
    void start(int index, Kind kind);
    void finish(Transfer& transfer, CURLcode result);
    void schedule(int index, Kind kind, SteadyClock::time_point after);
    double idleCpuMicrosPerSecond() const;
    void report(double seconds, double cpuMicros, double idleMicrosPerSecond) const;

    LoadOptions m_options;
    std::mt19937_64 m_random;
    std::vector<std::unique_ptr<ContestClient>> m_clients; // one per server: its token keys
    std::vector<Contestant> m_contestants;
    // One buy message for all contestants; the cancel text is derived from it.
    QByteArray m_buy;
    int m_codesPerPoll = 0;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> m_due;
    CURLM* m_multi = nullptr;
    // Raised by start() and lowered by finish(); run() waits for it to reach zero after the end.
    int m_inFlight = 0;
    Counts m_counts;
    Latencies m_latency[2];
};

// Loads each server's keys, builds the quote paths from the first server's code list, then creates
// accounts and signs them in. A step that fails prints its reason and ends the preparation.
bool LoadRun::prepare()
{
    for (const QString& server : std::as_const(m_options.servers)) {
        auto client = std::make_unique<ContestClient>(server);
        if (!client->loadKeys()) {
            out() << "Cannot read config.ini and its token keys from " << server << Qt::endl;
            return false;
        }
        m_clients.push_back(std::move(client));
    }
    ContestClient& first = *m_clients.front();
    const HttpReply list = first.get(QStringLiteral("ajax.xml"));
    QList<QByteArray> codes;
    // The marker is six characters long, so the code starts at `at` + 6. Searching on from `at` +
    // 1 finds the next marker.
    for (qsizetype at = list.body.indexOf("text:'"); at >= 0; at = list.body.indexOf("text:'", at + 1)) {
        const QByteArray code = list.body.mid(at + 6, 6);
        // The first two digits choose the leading digit: 600000 becomes 1600000 and 000001 becomes
        // 0000001.
        codes.append((code.left(2).toInt() >= 40 ? "1" : "0") + code);
    }
    if (codes.isEmpty()) {
        out() << "The code list of " << m_options.servers.front() << " is empty" << Qt::endl;
        return false;
    }
    // Never more than the list holds, so the wrapping index below takes no entry twice within a
    // poll.
    m_codesPerPoll = static_cast<int>(std::min<qsizetype>(m_options.stocksPerPoll, codes.size()));
    m_buy = ContestClient::restingBuy(first.buyMessage("600000", QStringLiteral("浦发银行")));

    m_contestants.resize(static_cast<size_t>(m_options.contestants));
    for (int n = 0; n < m_options.contestants; ++n) {
        Contestant& c = m_contestants[static_cast<size_t>(n)];
        // With 3 servers, contestants 0, 3 and 6 go to the first one.
        c.server = n % static_cast<int>(m_options.servers.size());
        c.name = (m_options.namePrefix + QString::number(m_options.firstContestant + n)).toUtf8();
        // Each contestant watches its own stretch of the list.
        QByteArray stocks;
        // Contestant 0 starts at entry 0, contestant 1 at 13, contestant 2 at 26; the modulo wraps
        // past the end of the list. The product is computed in qsizetype so that a large
        // contestant number does not overflow an int.
        for (int k = 0; k < m_codesPerPoll; ++k)
            stocks += (k ? "," : "") + codes[(static_cast<qsizetype>(n) * 13 + k) % codes.size()];
        c.quotePath = QStringLiteral("hq1/BinStock.dll?stock=") + QString::fromLatin1(stocks) +
                      QStringLiteral("&field=(zdf),zx,(rzd),bj1,sj1,cjl,cje,jkp,zsp,sj5,sl5,sj4,sl4,sj3,sl3,"
                                     "sj2,sl2,sj1,sl1,bj1,bl1,bj2,bl2,bj3,bl3,bj4,bl4,bj5,bl5");
    }
    return createAccounts() && signIn();
}

// Runs the admin command once per contestant, one after another. Without a command the accounts
// are expected to exist.
bool LoadRun::createAccounts()
{
    if (m_options.adminCommand.isEmpty())
        return true;
    int created = 0;
    for (const Contestant& c : m_contestants) {
        QProcess admin;
        admin.setProgram(m_options.adminCommand.front());
        admin.setArguments(m_options.adminCommand.mid(1) + QStringList{QStringLiteral("add-account"),
                                                                       QString::fromUtf8(c.name),
                                                                       QStringLiteral("-")});
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start();
        // Written to standard input because arguments would show in the process list. Closing the
        // channel then tells the command that no more input follows.
        admin.write(m_options.password + '\n');
        admin.closeWriteChannel();
        // Also false when the program could not be started, so a wrong command ends here too.
        if (!admin.waitForFinished(60000)) {
            out() << "The admin command did not finish: " << m_options.adminCommand.join(u' ') << Qt::endl;
            return false;
        }
        // An account that exists already is used as it is; the sign-in tells whether it fits.
        if (admin.exitStatus() == QProcess::NormalExit && admin.exitCode() == 0)
            ++created;
    }
    out() << "accounts created: " << created << " of " << m_contestants.size() << Qt::endl;
    return true;
}

// Signs the contestants in through their server's client and keeps the account key for the orders.
// One failed sign-in gives up the whole run.
bool LoadRun::signIn()
{
    // One at a time: a sign-in hashes the password on the server, the costliest request there is.
    const double cpuBefore = morlix::bench::processesCpuMicros(m_options.serverPids);
    QElapsedTimer timer;
    timer.start();
    for (Contestant& c : m_contestants) {
        ContestClient& client = *m_clients[static_cast<size_t>(c.server)];
        const HttpReply login = client.login(QStringLiteral("site1"), c.name, m_options.password, 1, false);
        // "0:" marks success; the key is read from what follows those two characters.
        if (!login.body.startsWith("0:")) {
            out() << "Sign-in of " << c.name << " failed: "
                  << (login.transportError.isEmpty() ? morlix::fromGbk(login.body) : login.transportError)
                  << Qt::endl;
            return false;
        }
        c.key = ContestClient::accountKeyOf(login.body.mid(2));
    }
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    out() << "signed in: " << m_contestants.size() << " in " << QString::number(seconds, 'f', 1) << " s";
    // Microseconds to milliseconds, shared among the contestants: 2,000,000 us for 100 sign-ins
    // prints 20.0 ms.
    if (!m_options.serverPids.isEmpty())
        out() << ", server CPU "
              << QString::number((morlix::bench::processesCpuMicros(m_options.serverPids) - cpuBefore) /
                                     1000.0 / static_cast<double>(m_contestants.size()),
                                 'f', 1)
              << " ms per sign-in";
    out() << Qt::endl;
    return true;
}

// Queues one contestant's next request of a kind at `after` plus a gap, which is fixed for quotes
// and random for orders.
void LoadRun::schedule(int index, Kind kind, SteadyClock::time_point after)
{
    double seconds = m_options.quoteIntervalSeconds;
    if (kind == Kind::Order) {
        // A distribution needs a rate above zero. As nothing is queued here, no order is ever
        // started.
        if (m_options.ordersPerMinute <= 0)
            return;
        // The rate is per second: 1 order a minute is 1/60, a mean gap of 60 s. Exponential gaps
        // make the orders fall at random times independent of each other.
        seconds = std::exponential_distribution<double>(m_options.ordersPerMinute / 60.0)(m_random);
    }
    m_due.push(
        {after + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)),
         index, kind});
}

// Builds one request and hands it to m_multi; the loop in run() moves it on. A request that comes
// due while the last of its kind is still out is dropped and counted, not put off.
void LoadRun::start(int index, Kind kind)
{
    Contestant& c = m_contestants[static_cast<size_t>(index)];
    if (c.busy[static_cast<int>(kind)]) {
        ++m_counts.skipped;
        return;
    }
    c.busy[static_cast<int>(kind)] = true;
    auto* transfer = new Transfer;
    transfer->contestant = index;
    transfer->kind = kind;
    transfer->easy = curl_easy_init();
    const QString& base = m_options.servers[c.server];
    CURL* easy = transfer->easy;
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // run() allows 35 s for the last requests, which has to stay longer than this limit.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
    // Lets run() get from the finished handle back to this transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    if (kind == Kind::Quote) {
        transfer->url = (base + c.quotePath).toUtf8();
        if (!m_options.keepAlive) {
            // The first option keeps the request from taking a cached connection, the second
            // closes its own afterwards.
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        }
    } else {
        // An open contract means the last buy still rests, so this order cancels it; otherwise it
        // buys. Orders therefore alternate as long as the server accepts them.
        transfer->cancel = !c.openContract.isEmpty();
        // The cancel is the buy text with its first character replaced by "d" and the contract
        // added after a comma.
        const QByteArray message = transfer->cancel ? "d" + m_buy.mid(1) + ',' + c.openContract : m_buy;
        // Read once, because the form data and the token must carry the same time.
        const QByteArray time = ContestClient::timeText();
        transfer->url = (base + QStringLiteral("site1/dll/wt.dll")).toUtf8();
        transfer->post =
            "userid=" + c.key + "&username=" + c.name + "&teamid=1&msg=" + message + "&time=" + time;
        const QByteArray cookie = "Cookie: " + m_clients[static_cast<size_t>(c.server)]->token(c.key + time);
        transfer->headers = curl_slist_append(transfer->headers, "Pragma: no-cache");
        transfer->headers = curl_slist_append(transfer->headers, "User-Agent: Mozilla/3.0 (compatible)");
        // The list copies the text, so `cookie` may go out of scope before the request is sent.
        transfer->headers = curl_slist_append(transfer->headers, cookie.constData());
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl does not copy the form data; it stays valid because it belongs to the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->post.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->post.size()));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    curl_easy_setopt(easy, CURLOPT_URL, transfer->url.constData());
    // The latency counts from here, so it includes the wait until the loop next drives libcurl.
    transfer->started = SteadyClock::now();
    curl_multi_add_handle(m_multi, easy);
    ++m_inFlight;
}

// Books the result of one ended transfer and updates its contestant. Freeing the handle and the
// transfer is left to the caller.
void LoadRun::finish(Transfer& transfer, CURLcode result)
{
    Contestant& c = m_contestants[static_cast<size_t>(transfer.contestant)];
    // Done before the returns below, so that a failed request also frees its contestant's slot and
    // does not hold up the end of the run.
    c.busy[static_cast<int>(transfer.kind)] = false;
    --m_inFlight;
    const double ms =
        std::chrono::duration<double, std::milli>(SteadyClock::now() - transfer.started).count();
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // A failed request adds no latency and leaves `openContract` as it was, so the contestant's
    // next order is of the same sort again.
    if (result != CURLE_OK) {
        ++m_counts.transportErrors;
        return;
    }
    if (status != 200) {
        ++m_counts.httpErrors;
        return;
    }
    m_latency[static_cast<int>(transfer.kind)].add(ms);
    if (transfer.kind == Kind::Quote) {
        ++m_counts.quotes;
        // Entries are parted by semicolons: a poll of 100 stocks should bring 99.
        if (transfer.body.count(';') != m_codesPerPoll - 1)
            ++m_counts.shortQuotes;
        return;
    }
    ++(transfer.cancel ? m_counts.cancels : m_counts.orders);
    if (!transfer.body.startsWith("0:")) {
        ++m_counts.refused;
        // A buy that dealt after all cannot be cancelled: the next order is a new buy.
        if (transfer.cancel)
            c.openContract.clear();
        return;
    }
    c.openContract = transfer.cancel ? QByteArray() : ContestClient::contractOf(transfer.body);
}

// The servers' CPU use while nobody asks anything (the market's price steps, timers): the run's CPU
// less this is what the requests cost.
double LoadRun::idleCpuMicrosPerSecond() const
{
    // With 0 as the idle use, report() subtracts nothing.
    if (m_options.serverPids.isEmpty() || m_options.idleSeconds <= 0)
        return 0.0;
    const double before = morlix::bench::processesCpuMicros(m_options.serverPids);
    // Blocks the whole tool, which is fine only because no request is out yet. For example, 50,000
    // us used over 5 s gives 10,000 us per second, 1% of a core.
    QThread::msleep(static_cast<unsigned long>(m_options.idleSeconds * 1000));
    return (morlix::bench::processesCpuMicros(m_options.serverPids) - before) / m_options.idleSeconds;
}

// Measures the idle use, then loops until the time is up and the last replies are in: start what
// is due, let libcurl work, book what has finished, sleep until something happens. From `end` on
// nothing new is started.
void LoadRun::run()
{
    const double idle = idleCpuMicrosPerSecond();
    m_multi = curl_multi_init();
    const SteadyClock::time_point begin = SteadyClock::now();
    const auto length =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(m_options.seconds));
    const SteadyClock::time_point end = begin + length;
    // First polls spread over one interval, as contestants who started at different moments.
    std::uniform_real_distribution<double> offset(0.0, m_options.quoteIntervalSeconds);
    for (int n = 0; n < m_options.contestants; ++n) {
        m_due.push({begin + std::chrono::duration_cast<SteadyClock::duration>(
                                std::chrono::duration<double>(offset(m_random))),
                    n, Kind::Quote});
        schedule(n, Kind::Order, begin);
    }
    const double cpuBefore = morlix::bench::processesCpuMicros(m_options.serverPids);
    // Below zero means not taken yet.
    double cpuAtEnd = -1.0;
    const SteadyClock::time_point drainLimit = end + std::chrono::seconds(35);
    while (SteadyClock::now() < drainLimit) {
        const SteadyClock::time_point now = SteadyClock::now();
        // Taken on the first pass after the end, so that the wait for the last replies does not
        // count.
        if (now >= end && cpuAtEnd < 0)
            cpuAtEnd = morlix::bench::processesCpuMicros(m_options.serverPids);
        while (!m_due.empty() && m_due.top().when <= now && now < end) {
            // A copy, because the pop destroys the entry that top() refers to.
            const Due due = m_due.top();
            m_due.pop();
            start(due.contestant, due.kind);
            // Counts from the time the request was due, not from now: a late pass of the loop does
            // not stretch the intervals or lower the rate.
            schedule(due.contestant, due.kind, due.when);
        }
        if (now >= end && m_inFlight == 0)
            break;
        int running = 0;
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            // Reads the status from the easy handle, so it has to come before the cleanup.
            finish(*transfer, message->data.result);
            curl_multi_remove_handle(m_multi, message->easy_handle);
            curl_easy_cleanup(message->easy_handle);
            curl_slist_free_all(transfer->headers);
            delete transfer;
        }
        // Sleeps 50 ms at most, or until the next request is due: 12 ms ahead gives 12, and one
        // overdue gives 0. Socket activity ends the wait earlier.
        int waitMs = 50;
        if (!m_due.empty() && now < end)
            waitMs = static_cast<int>(std::clamp<qint64>(
                std::chrono::duration_cast<std::chrono::milliseconds>(m_due.top().when - now).count(), 0,
                50));
        curl_multi_poll(m_multi, nullptr, 0, waitMs, nullptr);
    }
    // Needed only when the loop ended without a pass that took the reading.
    if (cpuAtEnd < 0)
        cpuAtEnd = morlix::bench::processesCpuMicros(m_options.serverPids);
    curl_multi_cleanup(m_multi);
    report(m_options.seconds, cpuAtEnd - cpuBefore, idle);
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

void LoadRun::report(double seconds, double cpuMicros, double idleMicrosPerSecond) const
{
    const int requests = m_counts.quotes + m_counts.orders + m_counts.cancels;
    // Short quote replies are part of `requests` as well; the other two errors are not.
    const int errors = m_counts.transportErrors + m_counts.httpErrors + m_counts.shortQuotes;
    out() << "contestants " << m_options.contestants << " on " << m_options.servers.size() << " server(s), "
          << fixed(seconds, 0) << " s, a quote poll of " << m_codesPerPoll << " stocks every "
          << fixed(m_options.quoteIntervalSeconds, 1) << " s, " << fixed(m_options.ordersPerMinute, 2)
          << " orders a minute each" << Qt::endl;
    out() << "requests " << requests << " (" << fixed(requests / seconds, 1) << "/s): quotes "
          << m_counts.quotes << ", orders " << m_counts.orders << ", cancels " << m_counts.cancels
          << Qt::endl;
    out() << "errors " << errors << " (transport " << m_counts.transportErrors << ", HTTP status "
          << m_counts.httpErrors << ", short quote replies " << m_counts.shortQuotes << "); orders refused "
          << m_counts.refused << "; polls or orders due while the last was still out " << m_counts.skipped
          << Qt::endl;
    // Merged into a copy, so that the separate figures for quotes and orders stay as they are.
    Latencies all;
    all.merge(m_latency[0]);
    all.merge(m_latency[1]);
    const auto line = [](const char* name, const Latencies& l) {
        out() << "latency ms " << name << ": p50 " << fixed(l.percentile(0.5), 2) << ", p90 "
              << fixed(l.percentile(0.9), 2) << ", p99 " << fixed(l.percentile(0.99), 2) << ", max "
              << fixed(l.percentile(1.0), 2) << Qt::endl;
    };
    line("all   ", all);
    line("quotes", m_latency[0]);
    line("orders", m_latency[1]);
    // Without server processes there is no CPU figure, and with no requests the division below
    // would have no divisor.
    if (m_options.serverPids.isEmpty() || requests == 0)
        return;
    const double idleMicros = idleMicrosPerSecond * seconds;
    // The idle figure is a sample from before the run and can exceed what the run used, hence the
    // floor of zero. With 3,300,000 us used and 10,000 us idle per second over 30 s, 3,000,000 us
    // remain; 1500 requests then cost 2000 us each.
    const double requestMicros = std::max(0.0, cpuMicros - idleMicros);
    out() << "server CPU " << fixed(cpuMicros / 1e6, 2) << " s over " << fixed(seconds, 0)
          << " s = " << fixed(cpuMicros / 1e6 / seconds, 3) << " of a core; without requests "
          << fixed(idleMicrosPerSecond / 1e6, 4) << " of a core; the requests "
          << fixed(requestMicros / requests, 0) << " us each" << Qt::endl;
    // The model: CPU = idle + contestants x (CPU of one contestant's requests per second).
    const double perContestant = requestMicros / 1e6 / seconds / m_options.contestants;
    // Those 3,000,000 us over 30 s and 100 contestants are 0.001 of a core each; one server idling
    // at 0.01 leaves 0.99, so 990 contestants. The idle use is divided by the number of processes
    // because the line speaks of one core. At zero there is nothing to divide by, and the line is
    // left out.
    if (perContestant > 0)
        out() << "model: one core of server CPU carries "
              << fixed((1.0 - idleMicrosPerSecond / 1e6 / static_cast<double>(m_options.serverPids.size())) /
                           perContestant,
                       0)
              << " contestants at this mix (" << fixed(perContestant * 1e6, 1)
              << " us of server CPU per contestant and second)" << Qt::endl;
}

} // namespace

// Returns 2 for bad options, 1 when the preparation failed and 0 for help or a run that took
// place, however many errors it counted.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const morlix::Result<LoadOptions> options = LoadOptions::parse(QCoreApplication::arguments().mid(1));
    if (!options) {
        out() << options.error() << Qt::endl;
        return 2;
    }
    if (options->help) {
        out() << LoadOptions::helpText();
        return 0;
    }
    // Comes before prepare() and run(), which make the requests.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    LoadRun run(*options);
    const bool prepared = run.prepare();
    if (prepared)
        run.run();
    curl_global_cleanup();
    return prepared ? 0 : 1;
}
