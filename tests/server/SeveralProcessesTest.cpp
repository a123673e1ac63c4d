#include "ContestClient.h"
#include "ServerProcess.h"
#include "TrackClient.h"

#include "common/GbkCodec.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace morlix::test {
namespace {

// Generous: the survivor asks for the market's lock every two seconds.
constexpr int takeoverWaitMs = 30000;
const QString runsMarket = QStringLiteral("now runs the market");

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

    // 100 shares of 600000 priced `percent` of the reference price.
    static QByteArray buyAt(ContestClient& client, int percent)
    {
        const double reference = client.referencePrice("1600000").toDouble();
        const QByteArray price = QByteArray::number(std::round(reference * percent) / 100.0, 'f', 2);
        return "r,600000," + toGbk(u"浦发银行") + ",SH,A," + price + ",100";
    }
};

TEST_F(SeveralProcessesTest, OrdersPushesAndTheMarketCarryOverToTheOtherProcess)
{
    ServerProcess first;
    ASSERT_TRUE(first.start()) << first.errors().toStdString();
    ASSERT_TRUE(first.waitForOutput(runsMarket, takeoverWaitMs)) << "the only process runs the market";
    ServerProcess second({}, first.store());
    ASSERT_TRUE(second.start()) << second.errors().toStdString();
    ASSERT_EQ(first.admin({QStringLiteral("add-account"), QStringLiteral("fan"), QStringLiteral("demo123")}),
              0);
    ASSERT_EQ(first.admin({QStringLiteral("grant-tracking"), QStringLiteral("fan")}), 0);
    ASSERT_EQ(first.admin({QStringLiteral("follow"), QStringLiteral("fan"), QStringLiteral("expert")}), 0);

    ContestClient atFirst(first.baseUrl());
    ContestClient atSecond(second.baseUrl());
    ASSERT_TRUE(atFirst.loadKeys() && atSecond.loadKeys());
    const QByteArray expertKey = signIn(atFirst, "expert");
    const QByteArray fanKey = signIn(atSecond, "fan");
    TrackClient link(second.trackPort());
    ASSERT_EQ(TrackHeader::fromBytes(link.login(fanKey, 1)).Type, ptLoginOk);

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

} // namespace
} // namespace morlix::test
