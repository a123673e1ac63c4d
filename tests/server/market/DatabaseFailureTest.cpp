/*
 * Checks that a failed write leaves the market in memory as the database has it. Each test makes
 * the database abort one kind of write, lets the market try it, and looks at the replies or the
 * error text. It then lifts the failure and shows that the same operation works; the day and price
 * tests also reopen the store, so that the last comparison is with stored data.
 */
#include "MarketFixture.h"

namespace morlix::test {
namespace {

// Failures staged with a trigger that aborts one kind of write.
class DatabaseFailure : public MarketFixture
{
protected:
    // The trigger has a fixed name, so allowWrites() must drop it before another failure can be
    // staged. Event and table are put into the text because SQL cannot bind them as values.
    void failWrites(const char* event, const char* table)
    {
        QSqlQuery query(m_database->handle());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER staged_failure BEFORE %1 ON %2 BEGIN "
                                              "SELECT RAISE(ABORT, 'staged driver text'); END")
                                   .arg(QString::fromLatin1(event), QString::fromLatin1(table))));
    }

    void allowWrites()
    {
        QSqlQuery query(m_database->handle());
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TRIGGER staged_failure")));
    }

    static void expectPlainMessage(const QString& error)
    {
        // Compares the whole text, so a driver message appended to it would fail too.
        EXPECT_EQ(error, QStringLiteral("系统繁忙，请稍后再试。"));
    }
};

TEST_F(DatabaseFailure, AFailedDayRollLeavesMemoryAsTheDatabaseHasIt)
{
    // A roll writes to both tables, and a failure at either must undo all of it.
    const struct
    {
        const char* name;
        const char* event;
        const char* table;
    } cases[] = {
        {"quotes cannot be written", "UPDATE", "mk_security"},
        {"the new day cannot be written", "INSERT", "mk_state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray ask = quoteOf("600000").value(6);
        // Gives the entrust list a record, which a roll that went through would clear.
        placeOk(1, order("r", "600000", ask.constData(), "100"));
        const QByteArray quotesBefore = m_market->quoteReply({"600000", "000001"}, QByteArray());
        const QByteArray entrustsBefore = m_market->entrustReply(1, "0").value();

        failWrites(c.event, c.table);
        const Status rolled = m_market->advanceDay();
        ASSERT_FALSE(rolled.ok());
        expectPlainMessage(rolled.error());
        EXPECT_EQ(m_market->quoteReply({"600000", "000001"}, QByteArray()), quotesBefore);
        EXPECT_EQ(m_market->entrustReply(1, "0").value(), entrustsBefore);
        allowWrites();

        ASSERT_TRUE(m_market->advanceDay());
        const QByteArray quotesAfterRoll = m_market->quoteReply({"600000", "000001"}, QByteArray());
        // Shows that a roll does change these quotes, so the equality after the failure means
        // something.
        EXPECT_NE(quotesAfterRoll, quotesBefore);
        reopen();
        EXPECT_EQ(m_market->quoteReply({"600000", "000001"}, QByteArray()), quotesAfterRoll);
    }
}

TEST_F(DatabaseFailure, AFailedPriceStepLeavesMemoryAsTheDatabaseHasIt)
{
    // Five codes, because a single step below has to change at least one of their quotes.
    const QList<QByteArrayView> codes{"600000", "600036", "600519", "601318", "000001"};
    const QByteArray bid = quoteOf("600000").value(5);
    placeOk(1, order("r", "600000", bid.constData(), "100"));
    const QByteArray quotesBefore = m_market->quoteReply(codes, QByteArray());
    const QByteArray entrustsBefore = m_market->entrustReply(1, "0").value();

    failWrites("UPDATE", "mk_security");
    for (int i = 0; i < 5; ++i)
        m_market->step();
    EXPECT_EQ(m_market->quoteReply(codes, QByteArray()), quotesBefore);
    EXPECT_EQ(m_market->entrustReply(1, "0").value(), entrustsBefore);
    allowWrites();

    m_market->step();
    const QByteArray quotesAfterStep = m_market->quoteReply(codes, QByteArray());
    EXPECT_NE(quotesAfterStep, quotesBefore);
    reopen();
    EXPECT_EQ(m_market->quoteReply(codes, QByteArray()), quotesAfterStep);
}

TEST_F(DatabaseFailure, RequestsGetAPlainMessageWithoutTheDriversText)
{
    failWrites("INSERT", "mk_order");
    expectPlainMessage(refusal(1, order("r", "600000", "10.50", "100")));
    allowWrites();
    // The same order is accepted once writes work again.
    placeOk(1, order("r", "600000", "10.50", "100"));
}

} // namespace
} // namespace morlix::test
