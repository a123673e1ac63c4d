/*
 * Checks the highest and lowest price allowed for a day, computed from the previous close.
 * stockLimitPrices picks the rate from the kind and the name, or gives no limits at all;
 * CalcLimitPrices does the arithmetic for a given rate and rounds to the cent.
 */
#include "protocol/LimitPrices.h"
#include "protocol/CodeRules.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

struct LimitCase
{
    const char* name;
    int kind;
    const char16_t* stock;
    double prevClose;
    bool limited;
    double upper;
    double lower;
};

class StockLimitPrices : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(StockLimitPrices, RoundHalfUpToTheCent)
{
    const LimitCase& c = GetParam();
    const std::optional<LimitPrices> limits = stockLimitPrices(c.kind, QStringView(c.stock), c.prevClose);
    ASSERT_EQ(limits.has_value(), c.limited);
    if (c.limited) {
        EXPECT_DOUBLE_EQ(limits->upper, c.upper);
        EXPECT_DOUBLE_EQ(limits->lower, c.lower);
    }
}

// The rate is 10 percent, or 5 percent when the name contains ST at any place shown here, also on
// the growth board. An N lifts the limits only at the front of the name. At 10.05 the exact
// products are 11.055 and 9.045, which must become 11.06 and 9.05 although a double cannot hold
// them exactly.
INSTANTIATE_TEST_SUITE_P(
    Cases, StockLimitPrices,
    ::testing::Values(LimitCase{"plain", StockKind::AShare, u"浦发银行", 10.0, true, 11.0, 9.0},
                      LimitCase{"st", StockKind::AShare, u"ST华东", 10.0, true, 10.5, 9.5},
                      LimitCase{"starSt", StockKind::AShare, u"*ST华东", 10.0, true, 10.5, 9.5},
                      LimitCase{"stInside", StockKind::GrowthBoard, u"华ST东", 10.0, true, 10.5, 9.5},
                      // 3.663 and 2.997: half up at the third decimal.
                      LimitCase{"roundsHalfUp", StockKind::AShare, u"华东科技", 3.33, true, 3.66, 3.0},
                      LimitCase{"halfCentUp", StockKind::AShare, u"华东科技", 10.05, true, 11.06, 9.05},
                      LimitCase{"newlyListed", StockKind::AShare, u"N华东", 10.0, false, 0, 0},
                      LimitCase{"nInside", StockKind::AShare, u"华N东", 10.0, true, 11.0, 9.0},
                      LimitCase{"warrant", StockKind::Warrant, u"华东认购", 1.234, false, 0, 0},
                      LimitCase{"noPrevClose", StockKind::AShare, u"华东科技", 0.0, false, 0, 0},
                      LimitCase{"negativePrevClose", StockKind::AShare, u"华东科技", -5.0, false, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CalcLimitPrices, AnyRate)
{
    // 12.34 times 1.2 is 14.808 and times 0.8 is 9.872, giving 14.81 and 9.87.
    const LimitPrices limits = CalcLimitPrices(0.2, 12.34);
    EXPECT_DOUBLE_EQ(limits.upper, 14.81);
    EXPECT_DOUBLE_EQ(limits.lower, 9.87);
}

} // namespace
} // namespace morlix::test
