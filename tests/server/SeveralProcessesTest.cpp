#include "ContestClient.h"
#include "ServerProcess.h"
#include "TrackClient.h"

#include "WaitUntil.h"
#include "common/GbkCodec.h"
#include "store/DatabaseFailure.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace morlix::test {
namespace {

// Generous: the survivor asks for the market's lock every two seconds.
constexpr int takeoverWaitMs = 30000;
const QString runsMarket = QStringLiteral("now runs the market");
const QString stopsMarket = QStringLiteral("no longer runs the market");

// Whether the process says, in its last line about the market, that it runs it.
bool saysItRunsTheMarket(ServerProcess& process)
{
    const QString output = process.output();
    return output.lastIndexOf(runsMarket) > output.lastIndexOf(stopsMarket);
}

// Two server processes on one PostgreSQL store, as a large contest runs them.
class SeveralProcessesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!TestStore::onPostgres())
            GTEST_SKIP() << "Several processes share a PostgreSQL store only; test_server_postgres runs this";
    }

    static QByteArray signIn(ContestClient& client, const QByteArray& name)
    {
        const HttpReply reply = client.login(QStringLiteral("site1"), name, "demo123", 1, false);
        EXPECT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
        return ContestClient::accountKeyOf(reply.body.mid(2));
    }

    static HttpReply order(ContestClient& client, const QByteArray& key, const QByteArray& message)
    {
        return client.request(QStringLiteral("site1"), "wt.dll", key, "userid=" + key + "&msg=" + message);
    }

    static qint64 contractOf(const HttpReply& reply)
    {
        const QRegularExpressionMatch contract =
            QRegularExpression(QStringLiteral("(\\d+)$")).match(fromGbk(reply.body));
        EXPECT_TRUE(reply.body.startsWith("0:") && contract.hasMatch()) << fromGbk(reply.body).toStdString();
        return contract.captured(1).toLongLong();
    }

    // The contract numbers that lead the records of a list reply (the day's orders, the deals).
    static QList<qint64> listedContracts(ContestClient& client, const QByteArray& key,
                                         const QByteArray& endpoint = "entrust.dll",
                                         const QByteArray& fields = "&type=0")
    {
        const HttpReply reply =
            client.request(QStringLiteral("site1"), endpoint, key, "userid=" + key + fields);
        EXPECT_TRUE(reply.body.startsWith("0:")) << fromGbk(reply.body).toStdString();
        QList<qint64> contracts;
        for (const QByteArray& record : reply.body.mid(2).split(';')) {
            if (!record.trimmed().isEmpty())
                contracts.append(record.split(',').value(0).toLongLong());
        }
        return contracts;
    }

    // Two processes on one store, the first running the market; "fan" follows "expert" and holds a
    // tracking link to the second, "expert" is signed in through the first.
    void startWithAFollowerOnTheSecond()
    {
        m_first = std::make_unique<ServerProcess>();
        ASSERT_TRUE(m_first->start()) << m_first->errors().toStdString();
        ASSERT_TRUE(m_first->waitForOutput(runsMarket, takeoverWaitMs)) << "the only process runs the market";
        m_second = std::make_unique<ServerProcess>(QStringList{}, m_first->store());
        ASSERT_TRUE(m_second->start()) << m_second->errors().toStdString();
        for (const QStringList& command :
             {QStringList{QStringLiteral("add-account"), QStringLiteral("fan"), QStringLiteral("demo123")},
              QStringList{QStringLiteral("grant-tracking"), QStringLiteral("fan")},
              QStringList{QStringLiteral("follow"), QStringLiteral("fan"), QStringLiteral("expert")}})
            ASSERT_EQ(m_first->admin(command), 0) << command.join(u' ').toStdString();
        m_atFirst = std::make_unique<ContestClient>(m_first->baseUrl());
        m_atSecond = std::make_unique<ContestClient>(m_second->baseUrl());
        ASSERT_TRUE(m_atFirst->loadKeys() && m_atSecond->loadKeys());
        m_expertKey = signIn(*m_atFirst, "expert");
        const QByteArray fanKey = signIn(*m_atSecond, "fan");
        m_link = std::make_unique<TrackClient>(m_second->trackPort());
        ASSERT_EQ(TrackHeader::fromBytes(m_link->login(fanKey, 1))->Type, ptLoginOk);
    }

    // A request that may meet a connection to the database that broke: it fails with the database's
    // failure text, and the next one, made at once, works.
    static HttpReply afterABreak(const std::function<HttpReply()>& request)
    {
        const HttpReply first = request();
        if (first.body != "1:" + toGbk(server::databaseFailureText()))
            return first;
        return request();
    }

    // 100 shares of 600000 priced `percent` of the reference price.
    static QByteArray buyAt(ContestClient& client, int percent)
    {
        const double reference = client.referencePrice("1600000").toDouble();
        const QByteArray price = QByteArray::number(std::round(reference * percent) / 100.0, 'f', 2);
        return "r,600000," + toGbk(u"浦发银行") + ",SH,A," + price + ",100";
    }

    // Made in this order, gone in the reverse: the clients before the processes they talk to.
    std::unique_ptr<ServerProcess> m_first;
    std::unique_ptr<ServerProcess> m_second;
    std::unique_ptr<ContestClient> m_atFirst;
    std::unique_ptr<ContestClient> m_atSecond;
    std::unique_ptr<TrackClient> m_link;
    QByteArray m_expertKey;
};

TEST_F(SeveralProcessesTest, OrdersPushesAndTheMarketCarryOverToTheOtherProcess)
{
    ASSERT_NO_FATAL_FAILURE(startWithAFollowerOnTheSecond());
    ServerProcess& first = *m_first;
    ServerProcess& second = *m_second;
    ContestClient& atFirst = *m_atFirst;
    ContestClient& atSecond = *m_atSecond;
    TrackClient& link = *m_link;
    const QByteArray& expertKey = m_expertKey;

    // An order taken by the first process is pushed to a follower on the second, and listed there.
    const qint64 resting = contractOf(order(atFirst, expertKey, buyAt(atFirst, 95)));
    EXPECT_EQ(recordOf(link.packet()).OrderNo, QByteArray::number(resting));
    EXPECT_TRUE(listedContracts(atSecond, expertKey).contains(resting));

    // The market's process dies; the other takes the market over and keeps every order once.
    const QList<qint64> before = listedContracts(atSecond, expertKey);
    first.kill();
    ASSERT_TRUE(second.waitForOutput(runsMarket, takeoverWaitMs));
    EXPECT_EQ(listedContracts(atSecond, expertKey), before);

    // It deals: a buy priced over the ask fills at once, and its push reaches the follower.
    const qint64 dealt = contractOf(order(atSecond, expertKey, buyAt(atSecond, 105)));
    const TrackOrderRecord filled = recordOf(link.packet());
    EXPECT_EQ(filled.OrderNo, QByteArray::number(dealt));
    EXPECT_EQ(filled.Status, 1) << "filled";
    EXPECT_EQ(listedContracts(atSecond, expertKey), before + QList<qint64>{dealt});
    EXPECT_EQ(listedContracts(atSecond, expertKey, "deal.dll", "").count(dealt), 1);
}

TEST_F(SeveralProcessesTest, ASiteAddressLookedUpOnABrokenConnectionIsADatabaseFailureNotAMissingPage)
{
    ServerProcess process;
    ASSERT_TRUE(process.start()) << process.errors().toStdString();
    ContestClient client(process.baseUrl());
    ASSERT_EQ(process.store()->endOtherSessions(), QString());
    // The first request to a site reads the listed sites.
    const HttpReply first = client.get(QStringLiteral("site1/client/online.asp"));
    if (first.status != 200) {
        EXPECT_EQ(first.status, 503);
        EXPECT_EQ(first.body, "1:" + toGbk(server::databaseFailureText()));
    }
    EXPECT_EQ(client.get(QStringLiteral("site1/client/online.asp")).status, 200);
}

TEST_F(SeveralProcessesTest, EveryConnectionComesBackAfterTheDatabaseEndedThem)
{
    ASSERT_NO_FATAL_FAILURE(startWithAFollowerOnTheSecond());
    ServerProcess& first = *m_first;
    ServerProcess& second = *m_second;
    ContestClient& atFirst = *m_atFirst;
    ContestClient& atSecond = *m_atSecond;
    TrackClient& link = *m_link;
    const QByteArray& expertKey = m_expertKey;
    const QByteArray restingBuy = buyAt(atFirst, 95);

    // Every session of both processes ends at once: the serving ones, the listening ones and the
    // market's election, as when the database server restarts.
    ASSERT_EQ(first.store()->endOtherSessions(), QString());

    // An order through the first process: at most the request that meets the break fails.
    const qint64 resting = contractOf(afterABreak([&] { return order(atFirst, expertKey, restingBuy); }));
    ASSERT_NE(resting, 0);
    const HttpReply listed = afterABreak([&] {
        return atSecond.request(QStringLiteral("site1"), "entrust.dll", expertKey,
                                "userid=" + expertKey + "&type=0");
    });
    EXPECT_TRUE(listed.body.startsWith("0:" + QByteArray::number(resting) + ','))
        << fromGbk(listed.body).toStdString();
    // The second process listens again and pushes the order to its follower.
    EXPECT_EQ(recordOf(link.packet()).OrderNo, QByteArray::number(resting));

    // The market's process lost its lock with its session and says so. Then one process takes the lock
    // and says it runs the market, and the other does not: neither says so without holding it.
    EXPECT_TRUE(first.waitForOutput(stopsMarket, takeoverWaitMs));
    EXPECT_TRUE(waitUntil(
        [&] {
            return first.store()
                       ->execute(QStringLiteral("SELECT 1/COUNT(*) FROM pg_locks WHERE locktype = "
                                                "'advisory' AND objid = 1769472002 AND granted"))
                       .isEmpty() &&
                   saysItRunsTheMarket(first) != saysItRunsTheMarket(second);
        },
        takeoverWaitMs));
    const qint64 dealt = contractOf(order(atSecond, expertKey, buyAt(atSecond, 105)));
    EXPECT_EQ(listedContracts(atFirst, expertKey, "deal.dll", "").count(dealt), 1);

    // Each process said once that its serving connection broke, and once that it is back.
    const QString back = QStringLiteral("Reconnected to the database");
    EXPECT_TRUE(
        waitUntil([&] { return first.errorOutput().contains(back) && second.errorOutput().contains(back); }));
    for (ServerProcess* process : {&first, &second}) {
        const QString log = process->errorOutput();
        EXPECT_EQ(log.count(QStringLiteral("Lost the connection to the database")), 1) << log.toStdString();
        EXPECT_EQ(log.count(back), 1) << log.toStdString();
    }
}

} // namespace
} // namespace morlix::test
