/*
 * Checks the quote text: which records a request gets, what the items show before and after the
 * first trade, and how the walking prices are bounded. Most tests read items by position in the
 * default list of 31, which an empty field list selects: 3 is the last price, 5 and 6 the best bid
 * and ask, 7 the volume and 10 the previous close. Tests that need trades call step() first.
 */
#include "MarketFixture.h"

#include "market/QuoteBoard.h"
#include "market/SecurityRules.h"

namespace morlix::test {
namespace {

class QuoteReply : public MarketFixture
{
};

// Keeps empty records, so that positions still match the requested codes.
QList<QByteArray> records(const QByteArray& reply)
{
    return reply.split(';');
}

// The one listed stock that does not trade.
const QByteArray suspended = "600999";

TEST_F(QuoteReply, OneRecordPerCodeInRequestOrder)
{
    const QByteArray reply = m_market->quoteReply({"0000001", "1600000", "1999999", "0600000", "580003", ""},
                                                  server::defaultQuoteFields());
    const QList<QByteArray> list = records(reply);
    // Six codes give five records: the empty code at the end gets none, while an unknown one keeps
    // an empty place.
    ASSERT_EQ(list.size(), 5);
    EXPECT_TRUE(reply.startsWith("000001,"));
    EXPECT_EQ(list[0].split(',').size(), 31);
    EXPECT_EQ(list[1].split(',').value(0), "600000");
    EXPECT_EQ(list[1].split(',').value(1), toGbk(u"浦发银行"));
    EXPECT_EQ(list[2], QByteArray()); // unknown code
    EXPECT_EQ(list[3], QByteArray()); // Shanghai code under the Shenzhen digit
    EXPECT_EQ(list[4].split(',').size(), 31);
    EXPECT_FALSE(reply.contains(' '));
}

TEST_F(QuoteReply, FieldsBeforeAndAfterTheFirstTrade)
{
    QList<QByteArray> f = quoteOf("1600000");
    EXPECT_EQ(f[3], "0.000");
    EXPECT_EQ(f[7], "0");
    EXPECT_EQ(f[10], "10.50");
    EXPECT_EQ(f[5], "10.50"); // best bid at the reference price
    EXPECT_EQ(f[6], "10.51");
    EXPECT_EQ(f[19], f[6]); // ask level 1 in the book
    EXPECT_EQ(f[21], f[5]); // bid level 1 in the book
    for (int i = 0; i < 50 && quoteOf("1600000")[3] == "0.000"; ++i)
        m_market->step();
    f = quoteOf("1600000");
    EXPECT_NE(f[3], "0.000");
    EXPECT_GT(f[7].toLongLong(), 0);
    // Shares trade in lots of 100.
    EXPECT_EQ(f[7].toLongLong() % 100, 0);
    EXPECT_NE(f[9], "0.00");
    const double last = f[3].toDouble();
    EXPECT_GE(last, 9.45);
    EXPECT_LE(last, 11.55);
}

TEST_F(QuoteReply, WarrantsUseThreeDecimals)
{
    const QList<QByteArray> f = quoteOf("1580003");
    // Counts the digits after the point: "0.010" has 5 characters and its point at 1, which leaves
    // 3.
    for (int i : {5, 6, 10, 19, 21})
        EXPECT_EQ(f[i].size() - f[i].indexOf('.') - 1, 3) << i << ' ' << f[i].constData();
    const QList<QByteArray> s = quoteOf("0000001");
    EXPECT_EQ(s[10].size() - s[10].indexOf('.') - 1, 2);
}

TEST_F(QuoteReply, TradingSecuritiesAlwaysShowVolumeAtABestLevel)
{
    QList<QByteArray> codes;
    for (const server::SecurityInfo& s : m_market->securities()) {
        // Indices and the suspended stock have no book to check.
        if (s.kind != 'I' && s.code != suspended)
            codes.append(QuoteCode(QByteArrayView(s.code)));
    }
    // The views point into codes, which must stay unchanged while they are in use.
    const QList<QByteArrayView> views(codes.cbegin(), codes.cend());
    // From 9:20 to 15:59, which takes in the time before the open, the noon break and the close.
    for (int minute = 0; minute < 400; minute += 3) {
        m_clock.set(wednesdayAt(9, 20).addSecs(minute * 60));
        m_market->step();
        for (const QByteArray& record : records(m_market->quoteReply(views, QByteArray()))) {
            const QList<QByteArray> f = record.split(',');
            ASSERT_EQ(f.size(), 31);
            // Items 20 and 22 are the volumes at the first ask and bid level. One side may be
            // empty, but not both.
            ASSERT_FALSE(f[20] == "0" && f[22] == "0") << record.constData();
        }
    }
}

TEST_F(QuoteReply, SuspendedStockShowsNoBookAndTakesNoOrders)
{
    for (int i = 0; i < 20; ++i)
        m_market->step();
    const QList<QByteArray> f = quoteOf(suspended);
    ASSERT_EQ(f.size(), 31);
    EXPECT_EQ(f[3], "0.000");
    EXPECT_EQ(f[20], "0");
    EXPECT_EQ(f[22], "0");
    EXPECT_TRUE(refusal(1, order("r", "600999", "2.36", "100")).contains(QStringLiteral("停牌")));
}

TEST_F(QuoteReply, PricesStayWithinTheDailyLimits)
{
    for (int i = 0; i < 300; ++i)
        m_market->step();
    for (const server::SecurityInfo& s : m_market->securities()) {
        const QList<QByteArray> f = quoteOf(s.code);
        const server::PriceLimits limits = server::limitPricesOf(s.kind, s.name, server::parsePrice(f[10]));
        // A security that has not traded shows 0.000, which is no price to hold against the
        // limits.
        if (!limits.limited || f[3] == "0.000")
            continue;
        const server::Mils last = server::parsePrice(f[3]);
        EXPECT_GE(last, limits.lower) << s.code.constData();
        EXPECT_LE(last, limits.upper) << s.code.constData();
    }
}

TEST_F(QuoteReply, OtherFieldListsAnswerInTheirOrder)
{
    // Code and name come first without being asked for, then the previous close, the first ask and
    // an empty item for the unknown field.
    const QList<QByteArray> f = m_market->quoteReply({"600000"}, "zsp,sj1,unknown").split(',');
    EXPECT_EQ(f, (QList<QByteArray>{"600000", toGbk(u"浦发银行"), "10.50", "10.51", ""}));
}

TEST_F(QuoteReply, SameSeedSamePrices)
{
    for (int i = 0; i < 20; ++i)
        m_market->step();
    const QByteArray first = m_market->quoteReply({"600000", "000001", "580003"}, QByteArray());
    // The store must be closed before discardStore() removes its folder. open() then seeds an
    // empty one, and the same 20 steps have to lead to the same prices.
    close();
    discardStore();
    open();
    for (int i = 0; i < 20; ++i)
        m_market->step();
    EXPECT_EQ(m_market->quoteReply({"600000", "000001", "580003"}, QByteArray()), first);
}

} // namespace
} // namespace morlix::test
