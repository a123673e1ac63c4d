/*
 * Pins the texts that describe an account: money, stocks, holdings, fund figures, orders and
 * deals. Each test starts from the fixture's two accounts of 100000.00, places what it needs, and
 * splits the replies at ';' into records and at ',' into items, so positions are checked as well
 * as values.
 */
#include "MarketFixture.h"

namespace morlix::test {
namespace {

class AccountReplies : public MarketFixture
{
};

TEST_F(AccountReplies, FreshAccount)
{
    EXPECT_EQ(m_market->moneyReply(1).value(), "100000.00,100000.00");
    EXPECT_EQ(m_market->stocksReply(1).value(), noRecords);
    EXPECT_EQ(m_market->holdingsRows(1).value(), QByteArray());
    const QList<QByteArray> figures = m_market->fundFigures(1).value().split(',');
    ASSERT_EQ(figures.size(), 13);
    EXPECT_EQ(figures[0], "100000.00");
    EXPECT_EQ(figures[1], "100000.00");
    // Item 9 is the rank by total assets. Both accounts hold the same here, and account 1 comes
    // first.
    EXPECT_EQ(figures[9], "1");
    EXPECT_FALSE(m_market->moneyReply(99).ok());
    EXPECT_FALSE(m_market->fundFigures(99).ok());
}

TEST_F(AccountReplies, HoldingsAndListsLayout)
{
    // Item 6 of a quote is the best ask, so a buy at this price deals at once.
    const QByteArray ask = quoteOf("600000").value(6);
    placeOk(1, order("r", "600000", ask.constData(), "1000"));
    placeOk(1, order("r", "580003", "0.010", "10000"));

    const QList<QByteArray> stock = m_market->stocksReply(1).value().split(',');
    ASSERT_EQ(stock.size(), 4);
    EXPECT_EQ(stock[0], "600000");
    EXPECT_EQ(stock[1], toGbk(u"浦发银行"));
    // Shares bought today cannot be sold yet: the sellable count is 0 while the holding below
    // shows 1000.
    EXPECT_EQ(stock[2], "0");

    const QList<QByteArray> rows = m_market->holdingsRows(1).value().split(';');
    ASSERT_EQ(rows.size(), 1);
    const QList<QByteArray> items = rows[0].split(',');
    ASSERT_EQ(items.size(), 13);
    EXPECT_EQ(items[2], "1000");
    EXPECT_EQ(items[3], "0");
    EXPECT_EQ(items[12], toGbk(u"正常"));

    const QByteArray funds = m_market->fundFigures(1).value();
    EXPECT_EQ(funds.split(',').size(), 13);
    // A list without records is a single space, so this check needs the orders above.
    for (const QByteArray& text : {funds, m_market->holdingsRows(1).value(),
                                   m_market->entrustReply(1, "0").value(), m_market->dealReply(1).value()})
        EXPECT_FALSE(text.contains(' ')) << text.constData();

    const QList<QByteArray> entrusts = m_market->entrustReply(1, "0").value().split(';');
    ASSERT_EQ(entrusts.size(), 2);
    for (const QByteArray& e : entrusts)
        EXPECT_EQ(e.split(',').size(), 10);
    EXPECT_EQ(entrusts[1].split(',').value(4), "0.010");
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(';').size(), 1);
    EXPECT_FALSE(m_market->entrustReply(1, "2").ok());
}

TEST_F(AccountReplies, RankFollowsTotalAssets)
{
    placeOk(2, order("r", "600000", quoteOf("600000").value(6).constData(), "1000"));
    // The fee lowers account 2's assets below account 1's.
    EXPECT_EQ(m_market->fundFigures(1).value().split(',').value(9), "1");
    EXPECT_EQ(m_market->fundFigures(2).value().split(',').value(9), "2");
}

} // namespace
} // namespace morlix::test
