/*
 * Tests the text form of minute and daily charts in both directions. Fixed replies are parsed and
 * compared item by item, malformed ones have to be refused, and charts built in code are written
 * and parsed again. A reply is a head and its bars, divided by semicolons; the daily head also
 * carries the number of bars. That number exposes a shortened daily reply, while a minute reply
 * cut inside its previous close or last volume can still look complete.
 */
#include "protocol/ChartReply.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morlix::test {
namespace {

TEST(ChartReply, ReadsMinuteAndDailyReplies)
{
    const Result<MinuteChart> minute =
        parseMinuteChart("600000,20261216,10.50;0930,10.52,10.515,12300;1301,10.40,10.468,800");
    ASSERT_TRUE(minute.ok()) << minute.error().toStdString();
    EXPECT_EQ(minute->code, "600000");
    EXPECT_EQ(minute->day, QDate(2026, 12, 16));
    EXPECT_DOUBLE_EQ(minute->prevClose, 10.5);
    ASSERT_EQ(minute->bars.size(), 2u);
    // Times are kept as minutes since midnight: 1301 becomes 13 * 60 + 1 = 781.
    EXPECT_EQ(minute->bars[1].minute, 13 * 60 + 1);
    EXPECT_DOUBLE_EQ(minute->bars[0].average, 10.515);
    EXPECT_EQ(minute->bars[0].volume, 12300);
    EXPECT_TRUE(parseMinuteChart("600000,20261216,10.50").ok()); // before the first trade

    const Result<DayChart> day = parseDayChart("000001,2;20261215,10.00,10.20,9.90,10.10,500;"
                                               "20261216,10.10,10.30,10.00,10.00,600");
    ASSERT_TRUE(day.ok()) << day.error().toStdString();
    ASSERT_EQ(day->bars.size(), 2u);
    EXPECT_EQ(day->bars[1].day, QDate(2026, 12, 16));
    EXPECT_DOUBLE_EQ(day->bars[0].low, 9.9);
    EXPECT_EQ(day->bars[1].volume, 600);
}

TEST(ChartReply, RefusesWhatIsNotAChart)
{
    // Each case holds a damaged minute reply and a damaged daily reply of the same kind, and both
    // parsers have to refuse theirs. Where the formats differ, so does the damage: 2460 is no time
    // of day, while the daily bar has a low of 1.10 above its high of 1.00. In the case about the
    // count, the minute head lacks its previous close and the daily head announces three bars but
    // brings one.
    const struct
    {
        const char* name;
        const char* minute;
        const char* day;
    } cases[] = {
        {"a 404 page", "Not found", "<html><body>404</body></html>"},
        {"empty", "", ""},
        {"no code", ",20261216,10.50", ",0"},
        {"a bad date", "600000,20261332,10.50", "600000,1;20261332,1,1,1,1,1"},
        {"a bar with an item missing", "600000,20261216,10.50;0930,10.52,100",
         "600000,1;20261216,1.00,1.00,1.00,100"},
        {"a number with letters", "600000,20261216,10.50;0930,10.5x,10.51,100",
         "600000,1;20261216,1.00,1.10,0.9x,1.00,100"},
        {"a negative volume", "600000,20261216,10.50;0930,10.52,10.51,-100",
         "600000,1;20261216,1.00,1.10,0.90,1.00,-100"},
        {"bars out of order", "600000,20261216,10.50;0931,1,1,1;0930,1,1,1",
         "600000,2;20261216,1,1,1,1,1;20261215,1,1,1,1,1"},
        {"a time or range that cannot be", "600000,20261216,10.50;2460,1,1,1",
         "600000,1;20261216,1.00,1.00,1.10,1.00,100"},
        {"a count that does not match", "600000,20261216", "600000,3;20261216,1,1,1,1,1"},
        {"a trailing separator", "600000,20261216,10.50;", "600000,0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseMinuteChart(c.minute).ok());
        EXPECT_FALSE(parseDayChart(c.day).ok());
    }
}

// Fixes the code and day, so that a case states only the previous close and the bars.
MinuteChart minuteChart(double prevClose, std::vector<MinuteBar> bars)
{
    return {"600000", QDate(2026, 12, 16), prevClose, std::move(bars)};
}

DayChart dayChart(std::vector<DayBar> bars)
{
    return {"000001", std::move(bars)};
}

TEST(ChartReply, MinuteChartsComeBackFromWhatIsWritten)
{
    // The prices in a case have no more places than its decimals, and the averages no more than
    // three; further digits would be rounded away in writing and the comparison would fail.
    const struct
    {
        const char* name;
        MinuteChart chart;
        int decimals;
    } cases[] = {
        {"before the first trade", minuteChart(10.5, {}), 2},
        {"a trading day",
         minuteChart(10.5, {{9 * 60 + 30, 10.52, 10.515, 12'300}, {15 * 60, 10.4, 10.468, 800}}), 2},
        {"a warrant's three places", minuteChart(0.123, {{10 * 60, 0.125, 0.124, 1'000'000}}), 3},
        {"a large index volume", minuteChart(3'245.67, {{9 * 60 + 31, 3'250.01, 3'248.333, 12'345'678'900}}),
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<MinuteChart> read = parseMinuteChart(writeMinuteChart(c.chart, c.decimals));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(read->code, c.chart.code);
        EXPECT_EQ(read->day, c.chart.day);
        EXPECT_DOUBLE_EQ(read->prevClose, c.chart.prevClose);
        // Stops here if the sizes differ, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(read->bars.size(), c.chart.bars.size());
        for (std::size_t i = 0; i < c.chart.bars.size(); ++i) {
            EXPECT_EQ(read->bars[i].minute, c.chart.bars[i].minute);
            EXPECT_DOUBLE_EQ(read->bars[i].price, c.chart.bars[i].price);
            EXPECT_DOUBLE_EQ(read->bars[i].average, c.chart.bars[i].average);
            EXPECT_EQ(read->bars[i].volume, c.chart.bars[i].volume);
        }
    }
}

TEST(ChartReply, DayChartsComeBackFromWhatIsWritten)
{
    const struct
    {
        const char* name;
        DayChart chart;
        int decimals;
    } cases[] = {
        {"no bars", dayChart({}), 2},
        {"two days",
         dayChart({{QDate(2026, 12, 15), 10.0, 10.2, 9.9, 10.1, 500},
                   {QDate(2026, 12, 16), 10.1, 10.3, 10.0, 10.0, 600}}),
         2},
        {"a warrant's three places", dayChart({{QDate(2026, 1, 5), 0.101, 0.109, 0.1, 0.105, 3'000'000}}), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The number of bars is not part of the chart; the writer takes it from the list, and the
        // parser checks it against what follows. With no bars it is 0.
        const Result<DayChart> read = parseDayChart(writeDayChart(c.chart, c.decimals));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(read->code, c.chart.code);
        ASSERT_EQ(read->bars.size(), c.chart.bars.size());
        for (std::size_t i = 0; i < c.chart.bars.size(); ++i) {
            const DayBar& got = read->bars[i];
            const DayBar& want = c.chart.bars[i];
            EXPECT_EQ(got.day, want.day);
            EXPECT_DOUBLE_EQ(got.open, want.open);
            EXPECT_DOUBLE_EQ(got.high, want.high);
            EXPECT_DOUBLE_EQ(got.low, want.low);
            EXPECT_DOUBLE_EQ(got.close, want.close);
            EXPECT_EQ(got.volume, want.volume);
        }
    }
}

TEST(ChartReply, WrittenAtTheSecuritysPlacesWithTheAverageAtThree)
{
    // The minute 545 is written as 0905 with its leading zero. Prices get the two places asked
    // for, but the average gets three: 10.5 appears as 10.50 in the head and as 10.500 in the bar.
    EXPECT_EQ(writeMinuteChart(minuteChart(10.5, {{9 * 60 + 5, 10.52, 10.5, 12'300}}), 2),
              "600000,20261216,10.50;0905,10.52,10.500,12300");
    // In a daily reply all four prices use the places asked for, so 0.1 becomes 0.100.
    EXPECT_EQ(writeDayChart(dayChart({{QDate(2026, 12, 16), 0.1, 0.11, 0.099, 0.105, 7}}), 3),
              "000001,1;20261216,0.100,0.110,0.099,0.105,7");
}

TEST(ChartReply, RepliesCutShortAreRefused)
{
    const QByteArray minute = writeMinuteChart(minuteChart(10.5, {{9 * 60 + 30, 10.52, 10.515, 12'300}}), 2);
    const QByteArray day = writeDayChart(dayChart({{QDate(2026, 12, 16), 10.1, 10.3, 10.0, 10.0, 600}}), 2);
    // Cut before the previous close, or inside the bar before its volume.
    const qsizetype prevCloseStart = minute.indexOf(',', minute.indexOf(',') + 1) + 1;
    // The previous close begins at index 16 and the bar at 22. Cuts of 17 to 21 bytes leave a head
    // such as 600000,20261216,10.5, which is a valid chart before the first trade, so the loop
    // passes over them.
    const qsizetype barStart = minute.indexOf(';') + 1;
    // Ends just after the last comma, where the volume is empty. A longer cut would leave a
    // shorter number, such as 123 for 12300, which the parser cannot tell from a real volume.
    for (qsizetype size = 0; size <= minute.lastIndexOf(',') + 1; ++size) {
        if (size <= prevCloseStart || size >= barStart) {
            EXPECT_FALSE(parseMinuteChart(minute.left(size)).ok()) << size;
        }
    }
    // The count of bars guards every cut of a daily reply.
    for (qsizetype size = 0; size <= day.lastIndexOf(',') + 1; ++size)
        EXPECT_FALSE(parseDayChart(day.left(size)).ok()) << size;
}

} // namespace
} // namespace morlix::test
