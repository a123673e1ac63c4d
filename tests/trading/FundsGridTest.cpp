/*
 * Checks the grid that shows an account's funds, with row names in column 0 and values in column
 * 1. Setup writes the names, filling stores raw text by position, and the display rule formats it
 * by row number when asked. A money reply is parsed first and applied only if it is sound.
 */
#include "trading/FundsGrid.h"
#include "common/StringGrid.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(FundsGrid, SetupNamesRowsAndFillTakesCapitalThenMoneyValues)
{
    StringGrid grid;
    SetupMoneyGrid(grid);
    ASSERT_EQ(grid.rowCount(), 15);
    EXPECT_EQ(grid.cell(0, 0), QStringLiteral("项目"));
    EXPECT_EQ(grid.cell(0, 14), QStringLiteral("评级"));
    EXPECT_EQ(grid.cell(1, 0), QStringLiteral("　　　　值"));

    // The capital takes row 1 and the values start at row 2, so 13 of the 15 fit: value 12 lands
    // on row 14, and 13 and 14 are dropped.
    QStringList values;
    for (int i = 0; i < 15; ++i)
        values.append(QString::number(i));
    FillMoneyValues(grid, QStringLiteral("1000000"), values);
    EXPECT_EQ(grid.cell(1, 1), QStringLiteral("1000000"));
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("0"));
    EXPECT_EQ(grid.cell(1, 14), QStringLiteral("12")) << "values beyond the last row are dropped";

    FillMoneyValues(grid, QStringLiteral("5"), {QStringLiteral("7")});
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("7"));
    EXPECT_TRUE(grid.cell(1, 3).isEmpty()) << "missing values leave their rows empty";
}

TEST(FundsGrid, DisplayRuleIsPositional)
{
    StringGrid grid;
    SetupMoneyGrid(grid);
    // Tested money rows up to 10 get two decimals, rows 11 and 12 are rounded to whole numbers,
    // and 13, 14 and the heading stay as they are. Unreadable numbers show as zero in the row's
    // own format.
    const struct
    {
        int row;
        const char* text;
        const char* shown;
    } cases[] = {
        {1, "1000000", "1,000,000.00"},
        {2, "500.5", "500.50"},
        {10, "-3.456", "-3.46"},
        {4, "abc", "0.00"},
        {11, "1234", "1,234"},
        {12, "-7.6", "-8"},
        {12, "x", "0"},
        {13, "80%满仓", "80%满仓"},
        {14, "三段", "三段"},
        {0, "　　　　值", "　　　　值"},
    };
    for (const auto& c : cases) {
        grid.setCell(1, c.row, QString::fromUtf8(c.text));
        EXPECT_EQ(MoneyDisplayText(grid, c.row), QString::fromUtf8(c.shown)) << c.row << " " << c.text;
    }
}

TEST(FundsGrid, MoneyReplySplitsAtTheFirstCommaAndRefusesDamage)
{
    const auto reply = ParseMoneyReply(QStringLiteral("500.00,1234567.89"));
    ASSERT_TRUE(reply);
    StringGrid grid;
    SetupMoneyGrid(grid);
    ApplyMoneyReply(grid, *reply);
    EXPECT_EQ(grid.cell(1, 2), QStringLiteral("500.00"));
    EXPECT_EQ(MoneyDisplayText(grid, 3), QStringLiteral("1,234,567.89"));

    // Both parts must be numbers. Splitting 500.00,12,13 at the first comma leaves 12,13 as the
    // second part, which is not one.
    for (const char* damaged : {"500.00", "", ",", "abc,12", "12,<html>", "500.00,12,13"})
        EXPECT_FALSE(ParseMoneyReply(QString::fromUtf8(damaged))) << damaged;
}

} // namespace
} // namespace morlix::test
