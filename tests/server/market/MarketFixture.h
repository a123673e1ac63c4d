#pragma once

#include "FakeClock.h"
#include "TestStore.h"
#include "market/Market.h"
#include "store/Database.h"

#include "common/GbkCodec.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {

// A market on a temporary SQLite file (or the test's PostgreSQL database, see TestStore) with a fixed
// walk seed and a clock the test moves.
class MarketFixture : public ::testing::Test
{
protected:
    // Wednesday 10:00, inside the morning session.
    static QDateTime wednesdayAt(int hour, int minute)
    {
        return QDateTime(QDate(2026, 12, 16), QTime(hour, minute));
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_EQ(m_store->error(), QString());
        m_clock.set(wednesdayAt(10, 0));
        open();
        ASSERT_TRUE(m_market->openAccount(1, 100000.0));
        ASSERT_TRUE(m_market->openAccount(2, 100000.0));
    }

    void TearDown() override { close(); }

    void open(server::MarketOptions options = seeded())
    {
        auto database = server::Database::open(location(), m_clock);
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        m_database = std::move(database).value();
        m_database->endSetup();
        m_market = std::make_unique<server::Market>(m_database->handle(), m_clock, options);
        ASSERT_TRUE(m_market->seedIfEmpty());
    }

    void close()
    {
        m_market.reset();
        m_database.reset();
    }

    void reopen()
    {
        close();
        open();
    }

    // The market's store, for a second connection as another process would open it.
    server::DatabaseLocation location() const
    {
        if (m_store->databaseUrl().isEmpty())
            return server::DatabaseLocation::sqliteFile(m_dir.filePath(QStringLiteral("market.sqlite")));
        return server::DatabaseLocation::parse(m_store->databaseUrl()).value();
    }

    // Starts the next open() on an empty store.
    void discardStore()
    {
        m_dir.remove();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        m_store = std::make_unique<TestStore>();
    }

    static server::MarketOptions seeded()
    {
        server::MarketOptions options;
        options.seed = 42;
        return options;
    }

    // The order message as the client writes it.
    static QByteArray order(const char* kind, const char* code, const char* price, const char* quantity)
    {
        return QByteArray(kind) + ',' + code + ',' + toGbk(u"名称") + ",SH,A," + price + ',' + quantity;
    }

    // Items of the one quote record of a code.
    QList<QByteArray> quoteOf(const QByteArray& code)
    {
        return m_market->quoteReply({code}, QByteArray()).split(',');
    }

    QByteArray placeOk(qint64 account, const QByteArray& message)
    {
        Result<QByteArray> reply = m_market->placeOrder(account, message);
        EXPECT_TRUE(reply.ok()) << reply.error().toStdString();
        return reply.ok() ? reply.value() : QByteArray();
    }

    QString refusal(qint64 account, const QByteArray& message)
    {
        Result<QByteArray> reply = m_market->placeOrder(account, message);
        EXPECT_FALSE(reply.ok());
        return reply.ok() ? QString() : reply.error();
    }

    static qint64 contractOf(const QByteArray& reply)
    {
        const QString text = fromGbk(reply);
        return text.mid(text.lastIndexOf(QChar(u'：')) + 1).toLongLong();
    }

    QList<QByteArray> money(qint64 account) { return m_market->moneyReply(account).value().split(','); }

    // What a list reply without records carries.
    const QByteArray noRecords = " ";

    QTemporaryDir m_dir;
    std::unique_ptr<TestStore> m_store = std::make_unique<TestStore>();
    FakeClock m_clock;
    std::unique_ptr<server::Database> m_database;
    std::unique_ptr<server::Market> m_market;
};

} // namespace morlix::test
