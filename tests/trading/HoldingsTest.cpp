/*
 * Checks the holdings grid, the list of sellable stocks beside it and the quote grid that prices
 * them. Records fill the holdings, quotes found by stock code then give values, colours and a
 * total, and a later reply rewrites the sellable list and updates the holdings row by row. Row 0
 * is the heading in these grids, so record n sits in row n. The tests set up the grids first, then
 * fill the holdings, and add quotes where a step reads them.
 */
#include "trading/Holdings.h"
#include "common/StringGrid.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteGridDrawing.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// A quote grid row as polls write it: code, name, change percent, last price, the rest unused here.
void quoteRow(StringGrid& hold, int row, const char* code, const char* name, const char* change,
              const char* last)
{
    hold.setRowTexts(row, {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(change),
                           QString::fromUtf8(last)});
}

QString text(const StringGrid& grid, HoldingColumn column, int row)
{
    return grid.cell(col(column), row);
}

class HoldingsTest : public ::testing::Test
{
protected:
    // The quote grid starts with its heading row alone; tests that need quotes raise the row count
    // before writing them.
    HoldingsTest() : m_hold(quoteColumnCount, 1)
    {
        SetupHoldingsGrid(m_stock);
        SetupSaleStocksGrid(m_sale);
    }

    StringGrid m_stock;
    StringGrid m_sale;
    StringGrid m_hold;
};

TEST_F(HoldingsTest, FillPutsOneRowPerRecordAndCountsStocks)
{
    const QStringList codes =
        FillHoldingsGrid(m_stock, {QStringLiteral("600000, 浦发银行,1000,1000,10.00,9.50"),
                                   QStringLiteral("000001,平安银行,200")});
    // The code list starts with the column heading, so an index in it equals the grid row of that
    // stock.
    EXPECT_EQ(codes,
              (QStringList{QStringLiteral("股票代码"), QStringLiteral("600000"), QStringLiteral("000001")}));
    EXPECT_EQ(text(m_stock, HoldingColumn::Name, 1), QStringLiteral("浦发银行")) << "blanks removed";
    EXPECT_EQ(text(m_stock, HoldingColumn::ProfitCost, 1), QStringLiteral("9.50"));
    EXPECT_EQ(StockCount(m_stock), 2);

    // Filling again with fewer records must not leave the second stock of the earlier fill behind.
    FillHoldingsGrid(m_stock, {QStringLiteral("600000,A")});
    EXPECT_EQ(StockCount(m_stock), 1);
    FillHoldingsGrid(m_stock, {});
    // An empty fill still keeps one blank row under the heading, so the stock count has to go by
    // the codes and not by the number of rows.
    EXPECT_EQ(m_stock.rowCount(), 2);
    EXPECT_TRUE(text(m_stock, HoldingColumn::Code, 1).isEmpty());
    EXPECT_EQ(StockCount(m_stock), 0);
    EXPECT_EQ(StockCountText(0), QStringLiteral("股票个数：0"));
}

TEST_F(HoldingsTest, RecalcValuesHoldingsAtTheirQuotes)
{
    // Five cases, one per row: a normal stock, a warrant, a quote without a price, a stock without
    // a quote, and a cost of zero. Items 5 and 6 of a record are two separate costs; the warrant
    // has 1.000 and 2.000 there to show which one is used.
    FillHoldingsGrid(m_stock, {QStringLiteral("600000,浦发银行,1000,1000,10.00,10.00"),
                               QStringLiteral("580001,权证,1000,1000,1.000,2.000"),
                               QStringLiteral("000002,无现价,100,100,5,5"),
                               QStringLiteral("000003,无行情,100,100,5,5,7.00,1.00,40.00,200.00,700.00,5.02"),
                               QStringLiteral("000004,零成本,100,100,0,0")});
    m_hold.setRowCount(5);
    // Out of the holdings' order: rows are found by code.
    quoteRow(m_hold, 1, "580001", "权证", "-1.50", "1.500");
    quoteRow(m_hold, 2, "600000", "浦发银行", "2.00", "11.00");
    quoteRow(m_hold, 3, "000002", "无现价", "", "");
    quoteRow(m_hold, 4, "000004", "零成本", "0.00", "3.00");

    const double total = RecalcHoldings(m_stock, m_hold);

    // 1000 shares at 11.00 against a cost of 10.00 give 11,000.00 in value and 1,000.00 in profit,
    // which is 10 percent.
    EXPECT_EQ(text(m_stock, HoldingColumn::Last, 1), QStringLiteral("11.00"));
    EXPECT_EQ(text(m_stock, HoldingColumn::ProfitPercent, 1), QStringLiteral("10.00"));
    EXPECT_EQ(text(m_stock, HoldingColumn::Profit, 1), QStringLiteral("1,000.00"));
    EXPECT_EQ(text(m_stock, HoldingColumn::MarketValue, 1), QStringLiteral("11,000.00"));
    EXPECT_EQ(text(m_stock, HoldingColumn::BreakEven, 1), QStringLiteral("10.03"));
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::Last), 1), GridColors::red);
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::ProfitPercent), 1), GridColors::red);

    // The second cost counts: (1.5 - 2) / 2 is -25 percent. Measured against the first cost of
    // 1.000, it would be a gain of 50.
    EXPECT_EQ(text(m_stock, HoldingColumn::ProfitPercent, 2), QStringLiteral("-25.00"));
    EXPECT_EQ(text(m_stock, HoldingColumn::BreakEven, 2), QStringLiteral("2.00"))
        << "2 × 1.0015, warrant rate";
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::ChangePercent), 2), GridColors::green);
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::ProfitPercent), 2), GridColors::green);

    // A quote row that exists but has no price sets the figures to 0, unlike a stock with no quote
    // row, which keeps what it had.
    for (int c = col(HoldingColumn::ProfitPercent); c <= col(HoldingColumn::BreakEven); ++c)
        EXPECT_EQ(m_stock.cell(c, 3), QStringLiteral("0")) << "no last price, column " << c;
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::Last), 3), GridColors::green)
        << "no change percent reads -1";

    EXPECT_EQ(text(m_stock, HoldingColumn::MarketValue, 4), QStringLiteral("700.00"))
        << "no quote keeps figures";
    EXPECT_EQ(text(m_stock, HoldingColumn::Last, 4), QStringLiteral("7.00"));

    // A percentage would divide by the cost, so a cost of zero shows dashes. The value needs no
    // cost: 100 shares at 3.00 are 300.00.
    EXPECT_EQ(text(m_stock, HoldingColumn::ProfitPercent, 5), QStringLiteral("----")) << "cost 0";
    EXPECT_EQ(text(m_stock, HoldingColumn::MarketValue, 5), QStringLiteral("300.00"));
    EXPECT_EQ(m_stock.fontColor(col(HoldingColumn::Last), 5), std::nullopt) << "change 0 keeps the colour";

    // The 700.00 kept by the stock without a quote is left out of the total; the stock without a
    // price adds nothing.
    EXPECT_DOUBLE_EQ(total, 11000.0 + 1500.0 + 300.0);
    EXPECT_EQ(MarketValueText(total), QStringLiteral("市值合计：12,800.00元"));
}

TEST_F(HoldingsTest, RecalcWithoutHoldingsTotalsZero)
{
    // The holdings have no stock and the quotes no row below the heading, and the total must still
    // come out as a plain zero.
    EXPECT_EQ(MarketValueText(RecalcHoldings(m_stock, m_hold)), QStringLiteral("市值合计：0.00元"));
}

TEST_F(HoldingsTest, QuoteNamesReplaceHoldingNamesOfTheSameStockOnly)
{
    FillHoldingsGrid(m_stock, {QStringLiteral("600000,旧名"), QStringLiteral("000001,平安")});
    m_hold.setRowCount(3);
    quoteRow(m_hold, 1, "600000", "新名", "", "");
    // Sits in the same row as holding 000001 but has another code, so a match by position alone
    // would give that holding a wrong name.
    quoteRow(m_hold, 2, "000099", "别的股票", "", "");
    // The last argument is the number of stocks, 2 here, without the heading row.
    TakeQuoteNames(m_stock, m_hold, StockCount(m_stock));
    EXPECT_EQ(text(m_stock, HoldingColumn::Name, 1), QStringLiteral("新名"));
    EXPECT_EQ(text(m_stock, HoldingColumn::Name, 2), QStringLiteral("平安"));
}

TEST_F(HoldingsTest, StocksReplyFillsTheThreeGrids)
{
    // Both rows get a full set of figures, so that it shows afterwards which of them the reply
    // kept and which it cleared.
    FillHoldingsGrid(m_stock, {QStringLiteral("600000,浦发银行,1000,500,10,10,11,2,10,1000,11000,10.03,正常"),
                               QStringLiteral("000001,平安银行,100,100,5,5,6,1,20,100,600,5.02,正常")});
    m_hold.setRowCount(3);
    quoteRow(m_hold, 1, "600000", "浦发行情名", "2", "11");
    quoteRow(m_hold, 2, "000001", "平安", "1", "6");

    // The first row keeps its stock; the second now holds another stock; a trailing "|" adds nothing.
    const StocksReplyResult result = ApplyStocksReply(
        QStringLiteral("600000,浦发银行,800,9.5|000002,万科A,300,7.1|"), m_stock, m_sale, m_hold);

    // Stops here if the reply was refused, since the checks below read rows that it should have
    // filled.
    ASSERT_TRUE(result.applied);
    EXPECT_EQ(result.holdingCodes,
              (QStringList{QStringLiteral("股票代码"), QStringLiteral("600000"), QStringLiteral("000002")}));
    ASSERT_EQ(m_sale.rowCount(), 3);
    // The quote in row 1 has the same code, so its name wins over the one in the reply.
    EXPECT_EQ(m_sale.rowTexts(1), (QStringList{QStringLiteral("600000"), QStringLiteral("浦发行情名"),
                                               QStringLiteral("800"), QStringLiteral("9.5")}));
    EXPECT_EQ(m_sale.rowTexts(2), (QStringList{QStringLiteral("000002"), QStringLiteral("万科A"),
                                               QStringLiteral("300"), QStringLiteral("7.1")}))
        << "the quote name of another stock is not taken";
    // The reply's amount goes to the sellable column and leaves the quantity alone, so 800 stands
    // beside 1000.
    EXPECT_EQ(text(m_stock, HoldingColumn::Sellable, 1), QStringLiteral("800"));
    EXPECT_EQ(text(m_stock, HoldingColumn::Quantity, 1), QStringLiteral("1000"))
        << "same stock keeps its row";
    // Still the text from the fill, without separators or decimals: applying a reply does not work
    // out values again.
    EXPECT_EQ(text(m_stock, HoldingColumn::MarketValue, 1), QStringLiteral("11000"));
    EXPECT_EQ(text(m_stock, HoldingColumn::BuyCost, 2), QStringLiteral("7.1"));
    // Row 2 held 000001 before. Its old figures must go, or they would appear under 000002; the
    // two columns skipped here are the ones the reply itself supplies.
    for (int c = col(HoldingColumn::Quantity); c < holdingColumnCount; ++c) {
        if (c != col(HoldingColumn::Sellable) && c != col(HoldingColumn::BuyCost)) {
            EXPECT_TRUE(m_stock.cell(c, 2).isEmpty()) << "changed stock's row starts empty, column " << c;
        }
    }
}

TEST_F(HoldingsTest, StocksReplyRecordShapes)
{
    FillHoldingsGrid(
        m_stock, {QStringLiteral("600000,A,1"), QStringLiteral("000001,B,2"), QStringLiteral("000002,C,3")});
    m_hold.setRowCount(4);

    // An empty record between two others leaves its own row of the sellable list blank.
    ASSERT_TRUE(
        ApplyStocksReply(QStringLiteral("600000,A,100,1||000002,C,300"), m_stock, m_sale, m_hold).applied);
    ASSERT_EQ(m_sale.rowCount(), 4);
    EXPECT_EQ(m_sale.cell(0, 1), QStringLiteral("600000"));
    EXPECT_TRUE(m_sale.rowTexts(2).join(QString()).isEmpty());
    // The record after the empty one stays in row 3. Closing the gap would shift it against the
    // holdings, which are matched row by row.
    EXPECT_EQ(m_sale.cell(2, 3), QStringLiteral("300"));
    EXPECT_TRUE(m_sale.cell(3, 3).isEmpty()) << "a short record stops at its last item";

    // Only one empty record: one empty sellable row, the holdings keep their rows.
    ASSERT_TRUE(ApplyStocksReply(QStringLiteral("|"), m_stock, m_sale, m_hold).applied);
    EXPECT_EQ(m_sale.rowCount(), 2);
    EXPECT_TRUE(m_sale.cell(0, 1).isEmpty());
    // The three holdings from the fill keep their rows although the sellable list shrank to one.
    EXPECT_EQ(m_stock.rowCount(), 4);
    EXPECT_EQ(m_hold.rowCount(), 4);
}

TEST_F(HoldingsTest, DamagedStocksReplyChangesNothing)
{
    FillHoldingsGrid(m_stock, {QStringLiteral("600000,A,1,1,1")});
    // A good reply first, so that there is a known state to compare with after each refused one.
    ASSERT_TRUE(ApplyStocksReply(QStringLiteral("600000,A,100,1"), m_stock, m_sale, m_hold).applied);
    // A code must be six digits: the cases are markup, five digits, seven digits and letters. In
    // the second case the first record is good, yet the whole reply is refused, so checking has to
    // be finished before a grid is written.
    for (const char* damaged : {"<html>error</html>", "600000,A,100,1|60000", "6000001,A,1,1", "abcdef,A"}) {
        EXPECT_FALSE(ApplyStocksReply(QString::fromUtf8(damaged), m_stock, m_sale, m_hold).applied)
            << damaged;
        // Would be 3 if the reply with the short second code had been applied; its first record
        // equals the good one, so the cells alone would not tell.
        EXPECT_EQ(m_sale.rowCount(), 2);
        EXPECT_EQ(m_sale.cell(2, 1), QStringLiteral("100"));
        EXPECT_EQ(m_stock.rowCount(), 2);
    }
}

} // namespace
} // namespace morlix::test
