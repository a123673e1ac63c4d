/*
 * Follows orders from the client's message to the deal, cancel or expiry that ends them. A message
 * starts with its kind: r buys, c sells, and d cancels and needs a contract number as its eighth
 * item. The tests place messages through placeOk() or refusal() and read the outcome from the
 * money, stocks, entrust and deal replies. The clock decides whether an order can deal, has to
 * rest or is refused, and it moves only when a test moves it, so the time is set before the order
 * or step that depends on it.
 */
#include "MarketFixture.h"

#include "market/MarketElection.h"

namespace morlix::test {
namespace {

class OrderRules : public MarketFixture
{
};

// 600000 opens at a previous close of 10.50: limits 11.55 and 9.45.
TEST_F(OrderRules, RefusesWithReadableMessages)
{
    struct Case
    {
        QByteArray message;
        const char16_t* text;
    };
    // The prices 11.56 and 9.44 lie one cent outside the limits, and 10.505 has a third decimal,
    // which a stock price may not have. The 10000 shares are whole lots at an allowed price and
    // fail on money alone: 105000 against 100000.00.
    const Case cases[] = {
        {order("r", "600000", "10.5", "150"), u"100的整数倍"},
        {order("r", "600000", "10.5", "0"), u"委托数量"},
        {order("r", "600000", "10.5", "abc"), u"委托数量"},
        {order("r", "600000", "11.56", "100"), u"涨跌幅限制"},
        {order("r", "600000", "9.44", "100"), u"涨跌幅限制"},
        {order("r", "600000", "10.505", "100"), u"委托价格不正确"},
        {order("r", "600000", "x", "100"), u"委托价格不正确"},
        {order("r", "600001", "10.5", "100"), u"没有该股票代码"},
        {order("r", "399001", "10.5", "100"), u"指数"},
        {order("r", "600000", "10.5", "10000"), u"可用资金不足"},
        {order("c", "600000", "10.5", "100"), u"您没有该股票"},
        {order("x", "600000", "10.5", "100"), u"委托类别"},
        {QByteArray("r,600000,name,SH,A,10.5"), u"委托信息不完整"},
        {order("d", "600000", "10.5", "100"), u"委托信息不完整"},
    };
    for (const Case& c : cases) {
        const QString text = refusal(1, c.message);
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.text)))
            << c.message.constData() << " -> " << text.toStdString();
    }
    // A refused order leaves no trace: nothing is listed and no money is frozen.
    EXPECT_EQ(m_market->entrustReply(1, "0").value(), noRecords);
    EXPECT_EQ(money(1).value(0), "100000.00");
}

TEST_F(OrderRules, LimitPricesThemselvesAreAccepted)
{
    // Both ends of the price range belong to it.
    placeOk(1, order("r", "600000", "11.55", "100"));
    placeOk(1, order("r", "600000", "9.45", "100"));
    // A warrant has no limit and takes three decimals.
    placeOk(1, order("r", "580003", "0.011", "1000"));
}

TEST_F(OrderRules, SettlementWindowRefusesOrdersAndCancels)
{
    // The window includes 15:01:00 and ends just before 16:30:00; each edge is tested from both
    // sides.
    const std::pair<QTime, bool> times[] = {
        {QTime(15, 0, 59), true}, {QTime(15, 1), false}, {QTime(16, 29, 59), false}, {QTime(16, 30), true}};
    for (const auto& [time, accepted] : times) {
        m_clock.set(QDateTime(QDate(2026, 12, 16), time));
        Result<QByteArray> reply = m_market->placeOrder(1, order("r", "600000", "9.50", "100"));
        EXPECT_EQ(reply.ok(), accepted) << time.toString().toStdString();
        if (!accepted) {
            EXPECT_TRUE(reply.error().contains(QStringLiteral("清算时间")));
        }
    }
    // The loop leaves the clock at 16:30, when orders are taken again. This gives the cancel below
    // an order to name once the clock is set back into the window.
    const qint64 contract = contractOf(placeOk(1, order("r", "600000", "9.50", "100")));
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 30)));
    // The account owns the contract, so only the time can be the reason for the refusal.
    EXPECT_TRUE(refusal(1, order("d", "600000", "9.50", "100") + ',' + QByteArray::number(contract))
                    .contains(QStringLiteral("清算时间")));
}

TEST_F(OrderRules, BuyFreezesAmountWithTheClientsRate)
{
    // Below the bid, so it rests: 1000 x 9.50 x 1.002.
    placeOk(1, order("r", "600000", "9.5", "1000"));
    // 1000 x 9.50 x 1.002 is 9519.00, which leaves 90481.00 available. The second figure stays,
    // because the amount is frozen and not spent.
    EXPECT_EQ(money(1), (QList<QByteArray>{"90481.00", "100000.00"}));
    // A warrant: 10000 x 0.010 x 1.0015.
    placeOk(2, order("r", "580003", "0.01", "10000"));
    // 10000 x 0.010 is 100.00, with the rate 100.15, and 100000.00 less that is 99899.85.
    EXPECT_EQ(money(2).value(0), "99899.85");
}

TEST_F(OrderRules, CancelReleasesFundsAndOnlyTheOwnerMayCancel)
{
    const qint64 contract = contractOf(placeOk(1, order("r", "600000", "9.5", "1000")));
    const QByteArray cancel = order("d", "600000", "9.50", "1000") + ',' + QByteArray::number(contract);
    // Another account's contract gets the same answer as a number that does not exist.
    EXPECT_TRUE(refusal(2, cancel).contains(QStringLiteral("没有找到合同号")));
    EXPECT_TRUE(refusal(1, order("d", "600000", "9.50", "1000") + ",99999")
                    .contains(QStringLiteral("没有找到合同号")));
    // Filter 1 lists the open orders; the two refused cancels have not closed this one.
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(',').value(0), QByteArray::number(contract));

    EXPECT_TRUE(fromGbk(placeOk(1, cancel)).contains(QString::number(contract)));
    // The whole 9519.00 that was frozen is available again.
    EXPECT_EQ(money(1).value(0), "100000.00");
    EXPECT_EQ(m_market->entrustReply(1, "1").value(), noRecords);
    const QList<QByteArray> records = m_market->entrustReply(1, "0").value().split(';');
    // The cancel gets a record of its own, after the order it withdrew.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].split(',').value(9), toGbk(u"已撤"));
    EXPECT_EQ(records[1].split(',').value(3), "d");
    // The contract is still found, but it is no longer open, so the message differs from that for
    // an unknown number.
    EXPECT_TRUE(refusal(1, cancel).contains(QStringLiteral("不能撤单")));
}

TEST_F(OrderRules, BuyAtTheAskFillsAndSharesAreSellableNextDay)
{
    const QList<QByteArray> quote = quoteOf("600000");
    const QByteArray ask = quote.value(6);
    // Deals inside placeOrder(), with no step in between.
    placeOk(1, order("r", "600000", ask.constData(), "200"));
    const QList<QByteArray> deals = m_market->dealReply(1).value().split(',');
    // One deal has 14 items. The reply is not split at ';' here, so a second deal would make it
    // 27.
    ASSERT_EQ(deals.size(), 14);
    EXPECT_EQ(deals[4], toGbk(u"买入"));
    EXPECT_EQ(deals[9], ask);
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "0");

    // The shares are held but not sellable on the day they were bought.
    EXPECT_TRUE(
        refusal(1, order("c", "600000", ask.constData(), "100")).contains(QStringLiteral("下一个交易日")));
    ASSERT_TRUE(m_market->advanceDay());
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "200");
    // A sell has no lot rule; at the bid it fills.
    const QByteArray bid = quoteOf("600000").value(5);
    placeOk(1, order("c", "600000", bid.constData(), "150"));
    // 200 less the 150 sold. As a buy, 150 would have been refused for not being whole lots.
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "50");
    EXPECT_EQ(m_market->entrustReply(1, "0").value().split(',').value(9), toGbk(u"已成"));
}

TEST_F(OrderRules, RestingOrdersFillWhenThePriceComes)
{
    // Own shares that are sellable, then rest a buy below the market and a sell above it: whichever
    // way the price walks, one of them deals, at its price or better.
    placeOk(1, order("r", "600000", "11.55", "200"));
    // The buy at the upper limit took the ask at once; the roll makes its 200 shares sellable.
    ASSERT_TRUE(m_market->advanceDay());
    const QList<QByteArray> quote = quoteOf("600000");
    // One cent beyond the best bid and the best ask, so neither order deals when it is placed.
    const double buyPrice = quote[5].toDouble() - 0.01;
    const double sellPrice = quote[6].toDouble() + 0.01;
    // Written with two decimals, since a stock price with more is refused.
    placeOk(1, order("r", "600000", QByteArray::number(buyPrice, 'f', 2).constData(), "100"));
    placeOk(1, order("c", "600000", QByteArray::number(sellPrice, 'f', 2).constData(), "100"));
    EXPECT_EQ(m_market->dealReply(1).value(), noRecords);
    // Stops at the first deal. Even all 5000 steps of 100 ms take the clock only 500 seconds on,
    // to 10:08:20, so the morning session lasts throughout.
    for (int i = 0; i < 5000 && m_market->dealReply(1).value() == noRecords; ++i) {
        m_clock.advanceMs(100);
        m_market->step();
    }
    const QList<QByteArray> deal = m_market->dealReply(1).value().split(';').value(0).split(',');
    ASSERT_EQ(deal.size(), 14);
    // The small margin absorbs the rounding of prices held as double.
    if (deal[4] == toGbk(u"买入"))
        EXPECT_LE(deal[9].toDouble(), buyPrice + 1e-9);
    else
        EXPECT_GE(deal[9].toDouble(), sellPrice - 1e-9);
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(';').size(), 1);
}

TEST_F(OrderRules, OutsideTradingHoursOrdersRest)
{
    // Noon lies between the sessions. At the upper limit this buy would deal at once if the market
    // were open, so only the hour holds it back.
    m_clock.set(wednesdayAt(12, 0));
    placeOk(1, order("r", "600000", "11.55", "100"));
    m_market->step();
    EXPECT_EQ(m_market->dealReply(1).value(), noRecords);
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(',').value(9), toGbk(u"已报"));
    m_clock.set(wednesdayAt(13, 0));
    m_market->step();
    EXPECT_EQ(m_market->dealReply(1).value().split(',').size(), 14);
    EXPECT_EQ(m_market->entrustReply(1, "1").value(), noRecords);
}

TEST_F(OrderRules, AStepWritesNothingOnceAnotherSessionHoldsTheMarketsLock)
{
    if (!TestStore::onPostgres())
        GTEST_SKIP() << "The market's lock is PostgreSQL's; test_market_postgres runs this";
    // An advisory lock belongs to the session that takes it, so it needs a connection apart from
    // the market's own, open until the test ends.
    auto election = server::Database::connect(location(), m_clock);
    ASSERT_TRUE(election.ok()) << election.error().toStdString();
    QSqlQuery lock((*election)->handle());
    // The backend's process id identifies the session that holds the lock; setLockHolder() is
    // given this number.
    ASSERT_TRUE(lock.exec(QStringLiteral("SELECT pg_advisory_lock(%1), pg_backend_pid()")
                              .arg(server::MarketElection::lockKey)) &&
                lock.next());
    const qint64 holder = lock.value(1).toLongLong();
    m_clock.set(wednesdayAt(12, 0));
    placeOk(1, order("r", "600000", "11.55", "100"));
    m_clock.set(wednesdayAt(13, 0));
    // This process held the lock in a session that is gone, and its election has not noticed yet.
    m_market->setLockHolder(holder + 1);
    // At 13:00 this step would deal the resting buy, so the missing deal shows that the step was
    // held back.
    m_market->step();
    EXPECT_EQ(m_market->dealReply(1).value(), noRecords);
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(',').value(9), toGbk(u"已报"));
    // With the real holder named, the same step goes through.
    m_market->setLockHolder(holder);
    m_market->step();
    EXPECT_EQ(m_market->dealReply(1).value().split(',').size(), 14);
}

TEST_F(OrderRules, NothingIsLostAcrossARestart)
{
    // Before the restart the account gets one order that has dealt, one resting below the market,
    // and one placed at noon that waits for the afternoon.
    const QByteArray ask = quoteOf("600000").value(6);
    placeOk(1, order("r", "600000", ask.constData(), "300"));
    const qint64 resting = contractOf(placeOk(1, order("r", "600000", "10.00", "100")));
    m_clock.set(wednesdayAt(12, 0));
    placeOk(1, order("r", "000001", "12.35", "100"));
    const QByteArray entrusts = m_market->entrustReply(1, "0").value();
    const QByteArray deals = m_market->dealReply(1).value();
    const QByteArray funds = m_market->moneyReply(1).value();
    const QByteArray stocks = m_market->stocksReply(1).value();
    // Quotes are compared too: prices must go on from where they stood, not from a fresh walk.
    const QByteArray quotes = m_market->quoteReply({"600000", "000001"}, QByteArray());
    reopen();
    EXPECT_EQ(m_market->entrustReply(1, "0").value(), entrusts);
    EXPECT_EQ(m_market->dealReply(1).value(), deals);
    EXPECT_EQ(m_market->moneyReply(1).value(), funds);
    EXPECT_EQ(m_market->stocksReply(1).value(), stocks);
    EXPECT_EQ(m_market->quoteReply({"600000", "000001"}, QByteArray()), quotes);
    // The resting orders are still in the book: one can be cancelled, the other deals at the open.
    placeOk(1, order("d", "600000", "10.00", "100") + ',' + QByteArray::number(resting));
    m_clock.set(wednesdayAt(13, 0));
    m_market->step();
    // The 300 shares bought before the restart and the 000001 order that waited for the session.
    EXPECT_EQ(m_market->dealReply(1).value().split(';').size(), 2);
    EXPECT_EQ(m_market->entrustReply(1, "1").value(), noRecords);
}

TEST_F(OrderRules, NewDayExpiresRestingOrders)
{
    QList<qint64> changed;
    // Collects order ids in a local list through a reference.
    m_market->setOrderListener([&changed](qint64 orderId) { changed.append(orderId); });
    placeOk(1, order("r", "600000", "9.5", "1000"));
    const QList<qint64> placed = changed;
    ASSERT_EQ(placed.size(), 1);
    ASSERT_TRUE(m_market->advanceDay());
    // The same id twice: once when the order was placed, once when the roll expired it.
    EXPECT_EQ(changed, placed + placed) << "the expired order is reported as a cancel is";
    // The list ends with the test body while the market lives until TearDown(), so the listener
    // must not stay behind.
    m_market->setOrderListener({});
    EXPECT_EQ(money(1).value(0), "100000.00");
    EXPECT_EQ(m_market->entrustReply(1, "0").value(), noRecords);
}

TEST_F(OrderRules, AnotherProcessMovingTheDayIsSeen)
{
    // Takes the ask and deals at once; the next order, at 9.50, rests.
    placeOk(1, order("r", "600000", "11.55", "100"));
    placeOk(1, order("r", "600000", "9.50", "100"));
    {
        // The admin tool opens the same store with a market of its own.
        auto database = server::Database::open(location(), m_clock);
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        // Needs no seeding, because the store already holds the market. It is gone before this
        // process takes its next step.
        server::Market admin((*database)->handle(), m_clock, seeded());
        ASSERT_TRUE(admin.advanceDay());
    }
    // The resting buy expired there: it must not deal here, and its funds are back.
    for (int i = 0; i < 200; ++i)
        m_market->step();
    // The first buy's shares became sellable with the day the other market opened, which this one
    // can only have learned from the store.
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "100");
    EXPECT_EQ(m_market->entrustReply(1, "0").value().split(';').size(), 1);
    EXPECT_EQ(m_market->dealReply(1).value().split(';').size(), 1);
}

TEST_F(OrderRules, DaySettlesAtHalfPastFour)
{
    const QByteArray ask = quoteOf("600000").value(6);
    placeOk(1, order("r", "600000", ask.constData(), "100"));
    placeOk(1, order("r", "600000", "9.5", "100"));
    m_clock.set(wednesdayAt(16, 29));
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "0");
    m_clock.set(wednesdayAt(16, 30));
    // No step runs in between: asking for a reply is enough to settle the day once the clock has
    // reached 16:30.
    EXPECT_EQ(m_market->stocksReply(1).value().split(',').value(2), "100");
    // The settled day takes both orders off the list, the one that dealt as well as the one that
    // rested.
    EXPECT_EQ(m_market->entrustReply(1, "0").value(), noRecords);
    // An evening order belongs to Thursday and waits for the open.
    m_clock.set(wednesdayAt(20, 0));
    // Accepted because the roll has made the 100 shares sellable. The low price lets it deal at
    // Thursday's first step.
    placeOk(1, order("c", "600000", "9.5", "100"));
    m_clock.set(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
    m_market->step();
    EXPECT_EQ(m_market->dealReply(1).value().split(',').value(4), toGbk(u"卖出"));
    // Friday evening rolls to Monday, not Saturday: an order placed then is still open on Monday.
    m_clock.set(QDateTime(QDate(2026, 12, 18), QTime(17, 0)));
    placeOk(1, order("r", "600000", "9.5", "100"));
    // Monday before the open. A roll to Saturday would have led to another one by now, and the
    // order would have expired.
    m_clock.set(QDateTime(QDate(2026, 12, 21), QTime(9, 0)));
    m_market->step();
    EXPECT_EQ(m_market->entrustReply(1, "1").value().split(',').value(9), toGbk(u"已报"));
}

} // namespace
} // namespace morlix::test
