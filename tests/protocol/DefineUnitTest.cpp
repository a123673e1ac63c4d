/*
 * Checks the display names of order kinds and order states, and the clock rules that decide what
 * may run at a given moment. The four calendar functions are asked about the same moment side by
 * side, since their windows overlap only in part: quotes outlast the suspension check, and
 * settlement starts while quotes still run. The windows work on whole minutes, so the last minute
 * counts up to its 59th second.
 */
#include "protocol/DefineUnit.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(OrderKindName, NamesEveryKindAndNothingElse)
{
    const std::pair<char, const char*> kinds[] = {{'r', "买入"},     {'c', "卖出"},     {'d', "撤单"},
                                                  {'e', "融资买入"}, {'f', "卖券还款"}, {'a', "融券卖出"},
                                                  {'b', "买券还券"}};
    for (const auto& [letter, name] : kinds)
        EXPECT_EQ(OrderKindName(letter), QString::fromUtf8(name)) << letter;
    // Letters are case-sensitive and an unknown one gives an empty name. The failure message
    // prints the number because the zero character would not be visible.
    for (char other : {'x', 'R', 'C', '\0', ' ', '1'})
        EXPECT_TRUE(OrderKindName(other).isEmpty()) << int(other);
}

TEST(OrderStatusName, FiveNamesAndUnknownAbove)
{
    const char* names[] = {"已报", "已成", "已撤", "废单", "未知"};
    // The index is a quint8 to match the state's range. State 4 is already the unknown name, and
    // larger values up to 255 must give the same text instead of running past the names.
    for (quint8 i = 0; i < 5; ++i)
        EXPECT_EQ(OrderStatusName(i), QString::fromUtf8(names[i]));
    EXPECT_EQ(OrderStatusName(5), QStringLiteral("未知"));
    EXPECT_EQ(OrderStatusName(255), QStringLiteral("未知"));
}

// One moment with the answer expected from each of the four rules; the name becomes part of the
// test name, so it must be unique and free of blanks and punctuation.
struct Moment
{
    const char* name;
    QDateTime when;
    bool tradingDay;
    bool suspensionCheck;
    bool settlement;
    bool quotes;
};

// 2026-12-15 is a Tuesday.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second));
}

class CalendarRules : public ::testing::TestWithParam<Moment>
{
};

TEST_P(CalendarRules, WindowsAreSeparate)
{
    const Moment& m = GetParam();
    EXPECT_EQ(isTradingDay(m.when), m.tradingDay);
    EXPECT_EQ(inSuspensionCheckWindow(m.when), m.suspensionCheck);
    EXPECT_EQ(inSettlementWindow(m.when), m.settlement);
    EXPECT_EQ(inQuoteWindow(m.when), m.quotes);
}

// The rows sit on both sides of each boundary: the suspension check holds from 9:20 through
// 15:00:59, quotes from 9:20 through 15:05:59, settlement from 15:01 through 16:29:59. At 15:03 on
// a weekday quotes and settlement would therefore both hold. The weekend rows show that settlement
// goes by the clock alone, while the suspension check and quotes also need a weekday.
INSTANTIATE_TEST_SUITE_P(
    Moments, CalendarRules,
    ::testing::Values(Moment{"Tuesday0919", at(15, 9, 19, 59), true, false, false, false},
                      Moment{"Tuesday0920", at(15, 9, 20), true, true, false, true},
                      Moment{"Tuesday1500Late", at(15, 15, 0, 59), true, true, false, true},
                      Moment{"Tuesday1501", at(15, 15, 1), true, false, true, true},
                      Moment{"Tuesday1505", at(15, 15, 5, 59), true, false, true, true},
                      Moment{"Tuesday1506", at(15, 15, 6), true, false, true, false},
                      Moment{"Tuesday1629", at(15, 16, 29, 59), true, false, true, false},
                      Moment{"Tuesday1630", at(15, 16, 30), true, false, false, false},
                      Moment{"TuesdayMidnight", at(15, 0, 0), true, false, false, false},
                      Moment{"Monday1000", at(14, 10, 0), true, true, false, true},
                      Moment{"Friday1000", at(18, 10, 0), true, true, false, true},
                      Moment{"Saturday1000", at(19, 10, 0), false, false, false, false},
                      Moment{"Saturday1530", at(19, 15, 30), false, false, true, false},
                      Moment{"Sunday1601", at(20, 16, 1), false, false, true, false},
                      Moment{"Sunday1000", at(20, 10, 0), false, false, false, false}),
    [](const ::testing::TestParamInfo<Moment>& row) { return std::string(row.param.name); });

} // namespace
} // namespace morlix::test
