/*
 * Checks the minute and day charts, whose replies are a header record followed by one record per
 * bar; parse() takes them apart. The minute tests move the clock and call step() together, because
 * a bar is labelled with the clock's minute. The day tests compare the generated history with the
 * listed close and with bars of days the market ran. Several tests reopen the store or open
 * another one, to show which bars come from the database and that the generated ones repeat.
 */
#include "MarketFixture.h"

#include "common/TradingCalendar.h"
#include "market/ChartBars.h"
#include "market/SecurityRules.h"

namespace morlix::test {
namespace {

// The values stay text, so two bars are equal only when every digit is. The labels have a fixed
// width, "1004" or "20261216", and so sort by time when compared as bytes.
struct Bar
{
    QByteArray when;
    QList<QByteArray> values;
};

// QList's own comparison needs this to compare whole runs of bars.
bool operator==(const Bar& a, const Bar& b)
{
    return a.when == b.when && a.values == b.values;
}

// The header's items and the bars of a chart reply.
std::pair<QList<QByteArray>, QList<Bar>> parse(const QByteArray& reply)
{
    // split() gives at least one part, so takeFirst() finds a header even in an empty reply.
    QList<QByteArray> records = reply.split(';');
    const QList<QByteArray> header = records.takeFirst().split(',');
    QList<Bar> bars;
    for (const QByteArray& record : records) {
        QList<QByteArray> items = record.split(',');
        const QByteArray when = items.takeFirst();
        bars.append({when, items});
    }
    return {header, bars};
}

class ChartBars : public MarketFixture
{
protected:
    QByteArray minute(const QByteArray& code) { return m_market->minuteChartReply(code).value(); }
    QByteArray days(const QByteArray& code, int count)
    {
        return m_market->dayChartReply(code, count).value();
    }
};

TEST_F(ChartBars, MinuteBarsFollowTheDayByTheMinute)
{
    // The leading 1 is Shanghai's digit, which the header leaves out. The last item is the
    // previous close.
    EXPECT_EQ(minute("1600000"), "600000,20261216,10.50"); // no trade yet: the header alone
    // Six steps a minute from 10:00:00 to 10:04:50, so only the labels 1000 to 1004 can appear.
    for (int minuteOfDay = 0; minuteOfDay < 5; ++minuteOfDay) {
        for (int second = 0; second < 60; second += 10) {
            m_clock.set(wednesdayAt(10, minuteOfDay).addSecs(second));
            m_market->step();
        }
    }
    const auto [header, bars] = parse(minute("1600000"));
    EXPECT_EQ(header, (QList<QByteArray>{"600000", "20261216", "10.50"}));
    ASSERT_FALSE(bars.isEmpty());
    QByteArray previous;
    qint64 volume = 0;
    for (const Bar& bar : bars) {
        // Strictly greater, so no minute may have two bars. The empty start value sorts before any
        // label.
        EXPECT_GT(bar.when, previous);
        EXPECT_TRUE(bar.when >= "1000" && bar.when <= "1004") << bar.when.toStdString();
        previous = bar.when;
        ASSERT_EQ(bar.values.size(), 3);
        EXPECT_EQ(bar.values[1].split('.').value(1).size(), 3); // the average has three decimals
        volume += bar.values[2].toLongLong();
    }
    const QList<QByteArray> quote = quoteOf("1600000");
    EXPECT_EQ(bars.back().values[0], quote[3]); // the last bar's price is the last price
    EXPECT_EQ(volume, quote[7].toLongLong());   // the minutes' volumes add up to the day's
    EXPECT_EQ(minute("600000"), minute("1600000"));
    EXPECT_EQ(minute("1999999"), QByteArray());

    // The next day begins a new line.
    ASSERT_TRUE(m_market->advanceDay());
    EXPECT_EQ(parse(minute("1600000")).second.size(), 0);
}

// The finished minutes are stored: a restart in the middle of the day draws the same line and goes
// on from it without counting a share twice.
TEST_F(ChartBars, TheMinuteLineSurvivesARestart)
{
    // The end is excluded: (0, 4) covers 10:00 to 10:03, and (4, 7) goes on with 10:04 without
    // running a minute twice.
    const auto runMinutes = [this](int from, int to) {
        for (int minuteOfDay = from; minuteOfDay < to; ++minuteOfDay) {
            for (int second = 0; second < 60; second += 10) {
                m_clock.set(wednesdayAt(10, minuteOfDay).addSecs(second));
                m_market->step();
            }
        }
    };
    runMinutes(0, 4);
    const QByteArray before = minute("1600000");
    ASSERT_GE(parse(before).second.size(), 3);

    reopen();
    // The whole text must match, so the minute that was in progress comes back as well as the
    // finished ones.
    EXPECT_EQ(minute("1600000"), before);

    runMinutes(4, 7);
    const auto [header, bars] = parse(minute("1600000"));
    ASSERT_GE(bars.size(), 5);
    // The last bar of the first run was still in progress at the restart, so only those before it
    // are compared: with four bars, the first three.
    EXPECT_EQ(bars.mid(0, parse(before).second.size() - 1),
              parse(before).second.mid(0, parse(before).second.size() - 1));
    qint64 volume = 0;
    QByteArray previous;
    for (const Bar& bar : bars) {
        EXPECT_GT(bar.when, previous);
        previous = bar.when;
        volume += bar.values[2].toLongLong();
    }
    EXPECT_EQ(volume, quoteOf("1600000")[7].toLongLong());

    // On a shared store a process that does not run the market draws the same finished minutes, and
    // the minute in progress from its board.
    if (!location().isPostgres())
        return;
    auto otherDatabase = server::Database::open(location(), m_clock);
    ASSERT_TRUE(otherDatabase.ok()) << otherDatabase.error().toStdString();
    // This market is never stepped, so what it draws has to come from the shared store.
    server::Market other(otherDatabase.value()->handle(), m_clock, seeded());
    const auto [otherHeader, otherBars] = parse(other.minuteChartReply("1600000").value());
    ASSERT_EQ(otherBars.size(), bars.size());
    EXPECT_EQ(otherBars.mid(0, bars.size() - 1), bars.mid(0, bars.size() - 1));
    // For the minute in progress only the label and the volume are compared, not the price or the
    // average.
    EXPECT_EQ(otherBars.back().when, bars.back().when);
    EXPECT_EQ(otherBars.back().values[2], bars.back().values[2]);
}

TEST_F(ChartBars, ANewFolderHasTheSameHistoryEndingAtTheListedClose)
{
    // Asks for more days than there are; the header then gives the 120 bars sent, not the 500
    // requested.
    const QByteArray reply = days("1600000", 500);
    const auto [header, bars] = parse(reply);
    ASSERT_EQ(bars.size(), 120); // nothing traded today yet
    EXPECT_EQ(header, (QList<QByteArray>{"600000", "120"}));
    // The history ends on the Tuesday before the clock's Wednesday, at the previous close that the
    // quotes show, so the chart joins the live price without a gap.
    EXPECT_EQ(bars.back().when, "20261215");
    EXPECT_EQ(bars.back().values[3], "10.50");
    QByteArray previousDay;
    for (const Bar& bar : bars) {
        const QDate day = QDate::fromString(QString::fromLatin1(bar.when), QStringLiteral("yyyyMMdd"));
        EXPECT_TRUE(isTradingDay(day)) << bar.when.toStdString();
        EXPECT_GT(bar.when, previousDay);
        previousDay = bar.when;
        // The items run open, high, low, close, volume.
        const double open = bar.values[0].toDouble(), high = bar.values[1].toDouble();
        const double low = bar.values[2].toDouble(), close = bar.values[3].toDouble();
        EXPECT_GE(high, std::max(open, close));
        EXPECT_LE(low, std::min(open, close));
        EXPECT_GT(low, 0.0);
        EXPECT_GT(bar.values[4].toLongLong(), 0);
    }
    // A smaller count keeps the newest days: 30 of 120 are the bars from index 90 on.
    EXPECT_EQ(parse(days("1600000", 30)).second, bars.mid(90));

    // Another folder started the same day draws the same history.
    QTemporaryDir other;
    // No row is shared with the fixture's store, so equal replies mean that the history follows
    // from the securities and the day alone.
    auto database = server::Database::open(other.filePath(QStringLiteral("other.sqlite")));
    ASSERT_TRUE(database.ok());
    server::Market market(database.value()->handle(), m_clock, seeded());
    ASSERT_TRUE(market.seedIfEmpty());
    EXPECT_EQ(market.dayChartReply("1600000", 500).value(), reply);
}

TEST_F(ChartBars, DaysTheMarketRanFollowTheHistoryAndSurviveARestart)
{
    // A last price of 0.000 means no trade yet. The bound of 50 steps ends the loop even if none
    // comes.
    for (int i = 0; i < 50 && quoteOf("1600000")[3] == "0.000"; ++i)
        m_market->step();
    QList<QByteArray> quote = quoteOf("1600000");
    // 121 bars are the 120 generated days and today's.
    auto [header, bars] = parse(days("1600000", 121));
    ASSERT_EQ(bars.size(), 121);
    EXPECT_EQ(bars.back().when, "20261216"); // today's bar while it trades
    EXPECT_EQ(bars.back().values[3], quote[3]);
    EXPECT_EQ(bars.back().values[4], quote[7]);

    ASSERT_TRUE(m_market->advanceDay());
    reopen();
    // Of the five newest bars, index 4 is the day the market ran and index 3 the last generated
    // one.
    const auto [afterHeader, after] = parse(days("1600000", 5));
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.back().when, "20261216");
    EXPECT_EQ(after.back().values[3], quote[3]);
    EXPECT_EQ(after[3].when, "20261215"); // the history still ends the day before the folder's first day
    EXPECT_EQ(after[3].values[3], "10.50");
}

TEST_F(ChartBars, RollingADayRecordsEveryAccountsClosingAssets)
{
    // Each roll records the day it closes: the first 16 December, the second the 17th, although
    // the clock stays on the 16th.
    ASSERT_TRUE(m_market->advanceDay());
    ASSERT_TRUE(m_market->advanceDay());
    QSqlQuery query(m_database->handle());
    ASSERT_TRUE(query.exec(
        QStringLiteral("SELECT day, assets FROM mk_account_day WHERE account_id = 2 ORDER BY day")));
    QStringList days;
    while (query.next()) {
        days.append(query.value(0).toString());
        // Account 2 never trades here, so its assets stay at the opening amount.
        EXPECT_DOUBLE_EQ(query.value(1).toDouble(), 100000.0);
    }
    EXPECT_EQ(days, (QStringList{QStringLiteral("2026-12-16"), QStringLiteral("2026-12-17")}));
}

TEST_F(ChartBars, HistoryStaysInsideTheLimitsOfEveryKind)
{
    for (const server::SecurityInfo& info : m_market->securities()) {
        const server::Mils listed = server::listedPrevClose(info.code);
        ASSERT_GT(listed, 0) << info.code.toStdString();
        const QList<server::DayBar> bars = server::syntheticHistory(info, listed, QDate(2026, 12, 16), 120);
        // Starts at 1 because a bar's limits come from the close before it, which the first bar
        // lacks.
        for (qsizetype i = 1; i < bars.size(); ++i) {
            // After a close of 10.50, for example, 600000 must stay between 9.45 and 11.55. Kinds
            // without a limit are skipped.
            const server::PriceLimits limits = server::limitPricesOf(info.kind, info.name, bars[i - 1].close);
            if (!limits.limited)
                continue;
            EXPECT_LE(bars[i].high, limits.upper) << info.code.toStdString() << " " << i;
            EXPECT_GE(bars[i].low, limits.lower) << info.code.toStdString() << " " << i;
        }
    }
}

} // namespace
} // namespace morlix::test
