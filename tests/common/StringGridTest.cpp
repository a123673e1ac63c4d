/*
 * Checks a grid of texts whose cells can also carry a colour and an attached object, addressed by
 * column first and row second. Calls outside the grid are harmless: reads give empty values and
 * writes are dropped. Changes are announced by signals, and a batch gathers them into one report
 * covering the rectangle around the changed cells, sent when the outermost batch ends. The grid
 * belongs to the thread that made it.
 */
#include "common/StringGrid.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

struct Quote final : GridAttachment
{
    explicit Quote(double p) : price(p) {}
    double price;
};

// Serves only as the wrong type to ask for: attachmentAs must then give null rather than a miscast
// pointer.
struct Other final : GridAttachment
{
};

TEST(StringGridTest, CellsOutsideTheGridAreEmptyAndIgnored)
{
    StringGrid grid(3, 2);
    grid.setCell(1, 1, u("浦发银行"));
    grid.setCell(3, 0, u("outside"));
    grid.setCell(0, -1, u("outside"));
    EXPECT_EQ(grid.cell(1, 1), u("浦发银行"));
    EXPECT_EQ(grid.cell(3, 0), QString());
    EXPECT_EQ(grid.cell(-1, 0), QString());
    EXPECT_EQ(grid.rowTexts(1), QStringList({u(""), u("浦发银行"), u("")}));
    EXPECT_EQ(grid.fontColor(9, 9), std::nullopt);
    EXPECT_EQ(grid.attachment(9, 9), nullptr);
}

TEST(StringGridTest, KeepsAttachmentsAndColoursPerCell)
{
    StringGrid grid(2, 2);
    grid.setAttachment(0, 1, std::make_shared<Quote>(8.5));
    grid.setFontColor(1, 1, 0xFF0000);
    ASSERT_NE(grid.attachmentAs<Quote>(0, 1), nullptr);
    EXPECT_DOUBLE_EQ(grid.attachmentAs<Quote>(0, 1)->price, 8.5);
    EXPECT_EQ(grid.attachmentAs<Other>(0, 1), nullptr);
    EXPECT_EQ(grid.attachment(1, 1), nullptr);
    EXPECT_EQ(grid.fontColor(1, 1), GridColor{0xFF0000});

    grid.insertRow(1); // everything moves down with its row
    EXPECT_NE(grid.attachmentAs<Quote>(0, 2), nullptr);
    EXPECT_EQ(grid.fontColor(1, 2), GridColor{0xFF0000});
    // Clearing empties the row's colours and attachments but keeps the row itself, so the count
    // stays at 3: two at the start and one inserted.
    grid.clearRow(2);
    EXPECT_EQ(grid.attachment(0, 2), nullptr);
    EXPECT_EQ(grid.fontColor(1, 2), std::nullopt);
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST(StringGridTest, FillsRowsAndColumnsFromCommaLists)
{
    StringGrid grid(3, 4);
    // The quotes keep the comma inside the second item, and the fourth item is dropped because the
    // grid has three columns.
    grid.setRowCommaText(1, u("600000,\"浦发,银行\",1000,extra"));
    EXPECT_EQ(grid.rowTexts(1), QStringList({u("600000"), u("浦发,银行"), u("1000")}));
    // A shorter list replaces the whole row, so the cells it does not reach become empty instead
    // of keeping their old text.
    grid.setRowCommaText(1, u("600001"));
    EXPECT_EQ(grid.rowTexts(1), QStringList({u("600001"), u(""), u("")}));

    grid.setColumnCommaText(2, u("项目,初始资金"));
    EXPECT_EQ(grid.columnTexts(2), QStringList({u("项目"), u("初始资金"), u(""), u("")}));
    grid.setColumnTexts(0, {u("a"), u("b"), u("c"), u("d"), u("dropped")});
    EXPECT_EQ(grid.columnTexts(0), QStringList({u("a"), u("b"), u("c"), u("d")}));
}

TEST(StringGridTest, RowsAndCurrentRow)
{
    StringGrid grid(1, 0);
    EXPECT_EQ(grid.currentRow(), -1);
    QSignalSpy inserted(&grid, &StringGrid::rowsInserted);
    QSignalSpy removed(&grid, &StringGrid::rowsRemoved);
    // The first rows to arrive move the current row from -1, which stands for an empty grid, to 0.
    grid.setRowCount(3);
    EXPECT_EQ(grid.currentRow(), 0);
    grid.setColumnTexts(0, {u("r0"), u("r1"), u("r2")});
    // A row past the end is brought back to the last one, here 2. Deleting row 1 above it then
    // moves it to 1, so it stays on "r2".
    grid.setCurrentRow(9);
    EXPECT_EQ(grid.currentRow(), 2);
    grid.deleteRow(1);
    EXPECT_EQ(grid.columnTexts(0), QStringList({u("r0"), u("r2")}));
    EXPECT_EQ(grid.currentRow(), 1);
    grid.insertRow(0);
    grid.insertRow(grid.rowCount());
    grid.insertRow(99); // ignored
    EXPECT_EQ(grid.columnTexts(0), QStringList({u(""), u("r0"), u("r2"), u("")}));
    grid.setRowCount(0);
    EXPECT_EQ(grid.currentRow(), -1);
    // One signal for setRowCount(3) and one for each insertRow that took effect, at 0 and at the
    // end; the ignored one sends none.
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_EQ(removed.size(), 2);
    // The signal carries the first and last row removed: four rows were left, so emptying the grid
    // reports 0 to 3.
    EXPECT_EQ(removed.last(), QList<QVariant>({0, 3}));

    grid.setRowCount(1);
    grid.setColumnCount(2);
    grid.setCell(1, 0, u("x"));
    // Narrowing must discard the text in the dropped column, or it would reappear when the grid is
    // widened again.
    grid.setColumnCount(1);
    grid.setColumnCount(2);
    EXPECT_EQ(grid.cell(1, 0), QString());
}

TEST(StringGridTest, BatchReportsChangedCellsOnce)
{
    StringGrid grid(4, 5);
    QSignalSpy changed(&grid, &StringGrid::cellsChanged);
    {
        GridUpdateBatch outer(grid);
        grid.setCell(1, 2, u("a"));
        {
            GridUpdateBatch inner(grid);
            grid.setRowTexts(3, {u("b")});
            grid.setCell(2, 1, u("c"));
        }
        EXPECT_EQ(changed.size(), 0);
    }
    ASSERT_EQ(changed.size(), 1);
    // The order is left, top, right, bottom. Row 3 counts as changed over its full width, giving
    // columns 0 to 3, and the topmost change is in row 1.
    EXPECT_EQ(changed.last(), QList<QVariant>({0, 1, 3, 3}));

    // Rows dropped inside the batch are left out of the report; nothing left means no report.
    {
        GridUpdateBatch batch(grid);
        grid.setCell(0, 4, u("x"));
        grid.setCell(3, 1, u("y"));
        grid.setRowCount(3);
    }
    // The two cells span columns 0 to 3 and rows 1 to 4. With three rows left the bottom is cut to
    // 2, but the left edge stays 0 although the cell that set it is gone.
    EXPECT_EQ(changed.last(), QList<QVariant>({0, 1, 3, 2}));
    {
        GridUpdateBatch batch(grid);
        grid.setCell(0, 2, u("z"));
        grid.setRowCount(1);
    }
    // The only change was in row 2 and just row 0 remains, so the count stays at two.
    EXPECT_EQ(changed.size(), 2);
    // The nesting depth must not fall below zero here, so that the next setCell is still reported
    // at once.
    grid.endUpdate(); // unmatched: ignored
    grid.setCell(0, 0, u("now"));
    EXPECT_EQ(changed.size(), 3);
}

// A worker must hand its rows to the grid's own thread; a debug build stops one that writes directly.
TEST(StringGridDeathTest, ChangedOutsideItsThreadAssertsInDebugBuilds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StringGrid grid(2, 2);
    // With NDEBUG defined this macro merely runs the statement; join() then makes the worker
    // finish before the grid is destroyed.
    EXPECT_DEBUG_DEATH(std::thread([&grid] { grid.setCell(0, 0, QStringLiteral("x")); }).join(),
                       "changed outside its thread");
}

} // namespace
} // namespace morlix
