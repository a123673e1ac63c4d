#include "marketdata/ChartData.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(ChartData, ReadsMinuteAndDailyReplies)
{
    const Result<MinuteChart> minute =
        parseMinuteChart("600000,20261216,10.50;0930,10.52,10.515,12300;1301,10.40,10.468,800");
    ASSERT_TRUE(minute.ok()) << minute.error().toStdString();
    EXPECT_EQ(minute->code, QStringLiteral("600000"));
    EXPECT_EQ(minute->day, QDate(2026, 12, 16));
    EXPECT_DOUBLE_EQ(minute->prevClose, 10.5);
    ASSERT_EQ(minute->bars.size(), 2u);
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

TEST(ChartData, RefusesWhatIsNotAChart)
{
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

TEST(ChartData, MovingAveragesStartOnceEnoughDaysCame)
{
    std::vector<DayBar> bars;
    for (int i = 1; i <= 6; ++i)
        bars.push_back({QDate(2026, 12, i), 1, 10, 0, static_cast<double>(i), 1});
    const std::vector<double> five = movingAverage(bars, 5);
    EXPECT_EQ(five, (std::vector<double>{0, 0, 0, 0, 3, 4}));
    EXPECT_EQ(movingAverage(bars, 20), std::vector<double>(6, 0.0));
}

TEST(ChartData, RequestAddresses)
{
    EXPECT_EQ(chartRequestAddress("http://h/hq1", "1600000", ChartKind::Minute),
              "http://h/hq1/chart.dll?stock=1600000&kind=minute");
    EXPECT_EQ(chartRequestAddress("http://h/hq1/", "0000001", ChartKind::Day),
              "http://h/hq1/chart.dll?stock=0000001&kind=day&count=500");
}

} // namespace
} // namespace morlix::test
