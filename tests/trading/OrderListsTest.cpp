/*
 * Parses list bodies as the service sends them, fills the order and deal grids from them and reads
 * the cells back as cell(column, row). Row 0 holds the headings, and a grid with no records keeps
 * one empty row below it, so two rows is the smallest size expected. The order grid is also the
 * source for cancelling: IsCancellable judges a row and CancelTicket builds the message from its
 * cells.
 */
#include "trading/OrderLists.h"
#include "common/StringGrid.h"
#include "trading/OrderSender.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(OrderLists, EntrustRecordsNameKindsAndOfferCancelOnReportedOrders)
{
    StringGrid grid;
    SetupOrderGrid(grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(10, 0), QStringLiteral("操作"));

    // Five records that differ in kind and state. Commas part the fields, and either ";" or a line
    // break ends a record. The last one stops after five fields and must still fill a row without
    // a state.
    const QString body = QStringLiteral("1001,600000,浦发 银行,r,10.50,1000,09:31:00,,,已报;;"
                                        "1002,000001,平安银行,c,5.00,100,09:32:00,5.00,09:32:05,已成\n"
                                        "1003,600000,浦发银行,d,10.50,1000,09:40:00,,,已报;"
                                        "1004,600000,浦发银行,x,1,100,09:41:00,,,已报;"
                                        "1005,000001,短,r,5;");
    FillOrderGrid(grid, ParseListBody(body));

    ASSERT_EQ(grid.rowCount(), 6) << "two \";\" in a row give no empty row; a line break ends a record";
    EXPECT_EQ(grid.cell(2, 1), QStringLiteral("浦发银行")) << "blanks removed";
    // A row can be cancelled when its state is 已报 and it is not itself a cancellation. Row 2 is
    // already dealt, row 3 is a cancel and row 5 has no state; row 4 shows that an unknown kind
    // letter does not prevent it.
    const struct
    {
        int row;
        const char* kind;
        bool cancellable;
    } rows[] = {{1, "买入", true}, {2, "卖出", false}, {3, "撤单", false}, {4, "x", true}, {5, "r", false}};
    for (const auto& r : rows) {
        EXPECT_EQ(grid.cell(3, r.row), QString::fromUtf8(r.kind)) << r.row;
        EXPECT_EQ(IsCancellable(grid, r.row), r.cancellable) << r.row;
    }
    EXPECT_FALSE(IsCancellable(grid, 0));

    const OrderTicket cancel = CancelTicket(grid, 1);
    EXPECT_EQ(cancel.side, OrderSide::Cancel);
    EXPECT_EQ(cancel.message, QStringLiteral("d,600000,浦发银行,SH,A,10.50,1000,1001")) << "price as listed";

    ResetListGrid(grid);
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_TRUE(grid.rowTexts(1).join(QString()).isEmpty());
}

TEST(OrderLists, DealRecordsFillRowsAsReceived)
{
    StringGrid grid;
    SetupDealGrid(grid);
    EXPECT_EQ(grid.cell(13, 0), QStringLiteral("交易盈亏"));
    FillDealGrid(grid,
                 ParseListBody(QStringLiteral("1,600000,浦发银行,11.00,r,10.50,1000,10.52,09:31:00,10.50,"
                                              "09:31:02,21.00,0.00,0.00;\r\n;")));
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(4, 1), QStringLiteral("r")) << "the deal list keeps kind letters";
    EXPECT_EQ(grid.cell(13, 1), QStringLiteral("0.00"));

    // Filling again with nothing must also clear the row left by the first fill.
    FillDealGrid(grid, ParseListBody(QString()));
    EXPECT_EQ(grid.rowCount(), 2) << "an empty list is the header and one empty row";
    EXPECT_TRUE(grid.rowTexts(1).join(QString()).isEmpty());
}

} // namespace
} // namespace morlix::test
