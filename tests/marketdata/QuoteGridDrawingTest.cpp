/*
 * Checks the colour, background and placement worked out for quote grid and book grid cells, and
 * which cells count as clickable prices. Both looks come back as plain values, so they are
 * compared without any widget being painted. The quote tests write cell texts and hang a record on
 * the row, while the book test fills its grid through FillBook. Prices above the previous close
 * are expected red, prices below it green, and equal or missing ones black.
 */
#include "marketdata/QuoteGridDrawing.h"
#include "marketdata/HQBuySale.h"

#include "common/StringGrid.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class Drawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetupBookGrid(m_book);
        SetupQuoteGrid(m_quotes, m_book);
    }
    // A quote row whose record has the given change and previous close.
    void quoteRow(int row, double change, double prevClose, QStringList cells)
    {
        // The grid only grows here, so filling a lower row later keeps the rows after it.
        m_quotes.setRowCount(std::max(m_quotes.rowCount(), row + 1));
        m_quotes.setRowTexts(row, cells);
        auto quote = std::make_shared<THQGridAttach>();
        quote->SetChange(change);
        quote->SetPrevClose(QString::number(prevClose));
        // The record hangs on the row's Name cell; a row without one, such as row 5 below, is
        // expected black even in the change column.
        m_quotes.setAttachment(col(QuoteColumn::Name), row, quote);
    }

    StringGrid m_book;
    StringGrid m_quotes;
};

TEST_F(Drawing, QuoteRowColours)
{
    // Rows 1 to 3 share these texts and differ only in their record. Row 2 still shows "1.00" yet
    // must be green, which proves that the change columns take their colour from the record's
    // change and not from the text.
    const QStringList cells = {u("600000"), u("浦发银行"), u("1.00"), u("10.10"), u("0.100"), u("10.00"),
                               u("10.20"),  u("1,000"),    u("1.00"), u("0"),     u("10.00")};
    quoteRow(1, 0.1, 10.0, cells);
    quoteRow(2, -0.1, 10.0, cells);
    quoteRow(3, 0.0, 10.0, cells);
    // Previous close 0: "----" in the change columns, red because the change is the last price.
    quoteRow(4, 5.0, 0.0, {u("600000"), u("A"), u("----"), u("5.00"), u("----")});
    m_quotes.setRowCount(6); // row 5 has no record

    // Columns 2 to 4 follow the sign of the change, while 5, 6 and 9 compare their own text with
    // the previous close: ask 10.20 against 10.0 is red. Row 0 is the header and stays black.
    const struct
    {
        int column, row;
        GridColor font;
    } cases[] = {
        {2, 1, GridColors::red},
        {3, 1, GridColors::red},
        {4, 1, GridColors::red},
        {2, 2, GridColors::green},
        {4, 2, GridColors::green},
        {2, 3, GridColors::black},
        {3, 3, GridColors::black},
        {2, 4, GridColors::red},
        {4, 4, GridColors::red},
        // Bid equal to the previous close, ask above it, open 0 (not yet open).
        {5, 1, GridColors::black},
        {6, 1, GridColors::red},
        {9, 1, GridColors::black},
        {0, 1, GridColors::black},
        {7, 1, GridColors::black},
        {10, 1, GridColors::black},
        {2, 5, GridColors::black},
        {2, 0, GridColors::black},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteCellLook(m_quotes, c.column, c.row, false).font, c.font) << c.column << "," << c.row;

    // Moving the bid from 10.00 to 9.90 turns it green with the record untouched, so the colour
    // must be worked out from the current text on each call.
    m_quotes.setCell(col(QuoteColumn::Bid), 1, u("9.90"));
    EXPECT_EQ(quoteCellLook(m_quotes, col(QuoteColumn::Bid), 1, false).font, GridColors::green);
}

TEST_F(Drawing, QuoteCellPlacementAndBackground)
{
    const CellLook header = quoteCellLook(m_quotes, col(QuoteColumn::Name), 0, false);
    EXPECT_EQ(header.text, u("名称"));
    EXPECT_EQ(header.background, GridColors::headerBackground);
    EXPECT_EQ(header.align, CellLook::Align::Left);
    EXPECT_EQ(header.margin, 2);
    EXPECT_EQ(header.vertical, CellLook::Vertical::Top);
    EXPECT_EQ(quoteCellLook(m_quotes, col(QuoteColumn::Last), 1, false).align, CellLook::Align::Right);
    EXPECT_EQ(quoteCellLook(m_quotes, col(QuoteColumn::Last), 1, false).background, GridColors::white);
    // The last argument says whether the cell is selected; only that differs from the call before,
    // and it replaces the white background.
    EXPECT_EQ(quoteCellLook(m_quotes, col(QuoteColumn::Last), 1, true).background,
              GridColors::selectedBackground);
}

TEST_F(Drawing, BookLevels)
{
    auto book = std::make_shared<THQBuySale>();
    // Slots come in pairs of price and volume. Those not set here, such as slot 1 for the price of
    // ask 5, must show as dashes.
    ASSERT_TRUE(book->SetSlot(9, u("10.10")).ok());  // ask 1
    ASSERT_TRUE(book->SetSlot(10, u("12345")).ok()); // its volume
    ASSERT_TRUE(book->SetSlot(11, u("9.90")).ok());  // bid 1
    ASSERT_TRUE(book->SetSlot(12, u("0")).ok());
    ASSERT_TRUE(book->SetSlot(13, u("10.00")).ok()); // bid 2 at the previous close
    FillBook(*book, m_book, 10.0);

    // Grid rows 0 to 4 hold asks 5 down to 1, row 5 separates the sides, and rows 6 to 10 hold
    // bids 1 to 5. A volume of 12345 gains a thousands separator, and a volume of "0" becomes
    // dashes.
    const struct
    {
        int column, row;
        const char* text;
        GridColor font;
    } cases[] = {{1, 4, "10.10", GridColors::red},   {2, 4, "12,345", GridColors::black},
                 {1, 6, "9.90", GridColors::green},  {2, 6, "------", GridColors::black},
                 {1, 7, "10.00", GridColors::black}, {1, 0, "------", GridColors::black}};
    for (const auto& c : cases) {
        const std::optional<CellLook> look = bookCellLook(m_book, c.column, c.row);
        ASSERT_TRUE(look) << c.column << "," << c.row;
        EXPECT_EQ(look->text, u(c.text)) << c.column << "," << c.row;
        EXPECT_EQ(look->font, c.font) << c.column << "," << c.row;
        EXPECT_EQ(look->align, CellLook::Align::Right);
        EXPECT_EQ(look->vertical, CellLook::Vertical::Centre);
        EXPECT_EQ(look->margin, 10);
    }
    // The label column, the last column and the separating row have no look of their own, so the
    // result is empty.
    EXPECT_FALSE(bookCellLook(m_book, 0, 4));
    EXPECT_FALSE(bookCellLook(m_book, 3, 4));
    EXPECT_FALSE(bookCellLook(m_book, 1, 5));

    // Without a previous close prices stay black.
    FillBook(*book, m_book, 0.0);
    EXPECT_EQ(bookCellLook(m_book, 1, 4)->font, GridColors::black);
}

TEST(ClickableCells, BidAskOfDataRowsAndBookPrices)
{
    // In the quote grid only columns 5 and 6 are accepted here, from row 1 down since row 0 is the
    // header. In the book it is column 1, on both sides of row 5.
    EXPECT_TRUE(isQuotePriceCell(5, 1));
    EXPECT_TRUE(isQuotePriceCell(6, 7));
    EXPECT_FALSE(isQuotePriceCell(5, 0));
    EXPECT_FALSE(isQuotePriceCell(3, 1));
    EXPECT_TRUE(isBookPriceCell(1, 0));
    EXPECT_TRUE(isBookPriceCell(1, 10));
    EXPECT_FALSE(isBookPriceCell(1, 5));
    EXPECT_FALSE(isBookPriceCell(2, 4));
}

} // namespace
} // namespace morlix::test
