/*
 * Checks two helpers behind the charts, the moving average over daily bars and the request
 * address, by comparing whole results.
 */
#include "marketdata/ChartData.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(ChartData, MovingAveragesStartOnceEnoughDaysCame)
{
    std::vector<DayBar> bars;
    for (int i = 1; i <= 6; ++i)
        bars.push_back({QDate(2026, 12, i), 1, 10, 0, static_cast<double>(i), 1});
    const std::vector<double> five = movingAverage(bars, 5);
    // The averaged field runs from 1 to 6, so the fifth entry is (1+2+3+4+5)/5 = 3 and the sixth
    // is 4; earlier days hold 0.
    EXPECT_EQ(five, (std::vector<double>{0, 0, 0, 0, 3, 4}));
    EXPECT_EQ(movingAverage(bars, 20), std::vector<double>(6, 0.0));
}

TEST(ChartData, RequestAddresses)
{
    EXPECT_EQ(chartRequestAddress("http://h/hq1", "1600000", ChartKind::Minute),
              "http://h/hq1/chart.dll?stock=1600000&kind=minute");
    // The separating slash is added when the base address lacks it.
    EXPECT_EQ(chartRequestAddress("http://h/hq1/", "0000001", ChartKind::Day),
              "http://h/hq1/chart.dll?stock=0000001&kind=day&count=500");
}

} // namespace
} // namespace morlix::test
