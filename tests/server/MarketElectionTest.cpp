#include "FakeClock.h"

#include "market/MarketElection.h"
#include "store/Database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morlix::test {
namespace {

// A database server that is starting up: it takes each connection and closes it at once, and counts
// them. libpq blocks the thread that connects, so the port answers from a thread of its own.
class ClosingPort
{
public:
    ClosingPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 16) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::jthread([this](const std::stop_token& stop) { closeEach(stop); });
    }
    ~ClosingPort()
    {
        m_thread = {};
        if (m_socket >= 0)
            close(m_socket);
    }
    ClosingPort(const ClosingPort&) = delete;
    ClosingPort& operator=(const ClosingPort&) = delete;

    // 0 when no port could be had.
    quint16 port() const { return m_port; }
    // Connections taken so far. libpq may connect twice in one attempt (with and without TLS).
    int taken() const { return m_taken.load(); }

private:
    void closeEach(const std::stop_token& stop)
    {
        while (!stop.stop_requested()) {
            pollfd ready{m_socket, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const int connection = accept(m_socket, nullptr, nullptr);
            if (connection < 0)
                continue;
            // Counted before the close, so that the attempt that meets the close finds itself counted.
            ++m_taken;
            close(connection);
        }
    }

    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<int> m_taken = 0;
    std::jthread m_thread;
};

// A process that lost its election connection tries again when the clock it was given says so, not the
// system's: two polls in the same instant connect once, and a poll after the pace's gap connects again.
TEST(MarketElectionTest, ConnectsAgainWhenTheGivenClockSaysTheAttemptIsDue)
{
    ClosingPort database;
    ASSERT_NE(database.port(), 0);
    Result<server::DatabaseLocation> location = server::DatabaseLocation::parse(
        QStringLiteral("postgresql://morlix@127.0.0.1:%1/contest").arg(database.port()));
    ASSERT_TRUE(location) << location.error().toStdString();
    QTemporaryDir dir;
    Result<std::unique_ptr<server::Database>> serving =
        server::Database::open(dir.filePath(QStringLiteral("contest.db")));
    ASSERT_TRUE(serving) << serving.error().toStdString();
    FakeClock clock;
    int changes = 0;
    server::MarketElection election(*location, (*serving)->handle(), clock, [&changes](bool) { ++changes; });

    election.poll();
    const int first = database.taken();
    EXPECT_GT(first, 0);
    election.poll();
    EXPECT_EQ(database.taken(), first) << "no new attempt while the clock stands still";
    clock.advanceMs(server::MarketElection::retryMs / 2);
    election.poll();
    EXPECT_GT(database.taken(), first);
    EXPECT_FALSE(election.runsMarket());
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace morlix::test
