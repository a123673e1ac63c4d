/*
 * Checks the five-level order book, the quote record of a row and the two grids that show them.
 * Rows of the quote grid carry their records as cell attachments, and selecting a row copies its
 * book into the book grid together with the previous close. The two grids hold pointers to each
 * other, which the fixture sets up before a test adds rows.
 */
#include "marketdata/HQBuySale.h"

#include "common/StringGrid.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Each slot's text ends in its own number, as in s1 to s20, so a grid cell shows which slot it was
// filled from.
std::shared_ptr<THQBuySale> bookOf(const char* prefix)
{
    auto book = std::make_shared<THQBuySale>();
    for (int slot = 1; slot <= 20; ++slot)
        EXPECT_TRUE(book->SetSlot(slot, QString::fromLatin1(prefix) + QString::number(slot)).ok());
    return book;
}

TEST(THQBuySale, OutOfRangeNumbersFail)
{
    THQBuySale book;
    for (int bad : {0, 21, -1}) {
        const Status set = book.SetSlot(bad, u("x"));
        EXPECT_FALSE(set.ok());
        EXPECT_EQ(set.error(), QString::number(bad) + u(" is out of range."));
        EXPECT_TRUE(book.Slot(bad).isEmpty());
    }
    // Twenty slots make five ask and five bid levels of two slots each, so 6 is the first level
    // past the end.
    for (int bad : {0, 6}) {
        EXPECT_EQ(book.AskLevel(bad).error(), QString::number(bad) + u(" is out of range."));
        EXPECT_EQ(book.BidLevel(bad).error(), QString::number(bad) + u(" is out of range."));
    }
    // A level is its two slot texts joined by a comma; in an unfilled book both are empty and the
    // comma is left.
    EXPECT_EQ(book.AskLevel(3).value(), u(","));
}

TEST(THQGridAttach, ChangeGivesDirectionAndPrevCloseItsValue)
{
    THQGridAttach quote;
    EXPECT_EQ(quote.Direction(), 0);
    quote.SetChange(0.5);
    EXPECT_EQ(quote.Direction(), 1);
    quote.SetChange(-0.01);
    EXPECT_EQ(quote.Direction(), -1);
    quote.SetChange(0);
    EXPECT_EQ(quote.Direction(), 0);
    quote.SetPrevClose(u("10.50"));
    EXPECT_EQ(quote.PrevClose(), 10.5);
    EXPECT_EQ(quote.PrevCloseText(), u("10.50"));
    // Text that is no number gives the value 0 but is itself kept unchanged.
    quote.SetPrevClose(u("n/a"));
    EXPECT_EQ(quote.PrevClose(), 0.0);
    EXPECT_EQ(quote.PrevCloseText(), u("n/a"));
}

class GridPair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetupBookGrid(m_book);
        SetupQuoteGrid(m_quotes, m_book);
    }
    void addRow(int row, const char* prefix, const char* prevClose)
    {
        // The maximum keeps a lower row number from cutting off rows that were added earlier.
        m_quotes.setRowCount(std::max(m_quotes.rowCount(), row + 1));
        m_quotes.setCell(col(QuoteColumn::PrevClose), row, QString::fromLatin1(prevClose));
        // The book hangs on the code column and the quote record on the name column, so each kind
        // can be released without the other.
        m_quotes.setAttachment(col(QuoteColumn::Code), row, bookOf(prefix));
        m_quotes.setAttachment(col(QuoteColumn::Name), row, std::make_shared<THQGridAttach>());
    }

    StringGrid m_book;
    StringGrid m_quotes;
};

TEST_F(GridPair, SetUpWithHeadersLabelsAndLinks)
{
    EXPECT_EQ(m_quotes.columnCount(), 11);
    EXPECT_EQ(m_quotes.rowCount(), 2);
    EXPECT_EQ(m_quotes.rowTexts(0).join(u','),
              u("代码,名称,涨跌幅%,现价,日涨跌,买入价,卖出价,成交量(手),成交额(亿),今开,昨收"));
    // The link's Tag is the selected row; it starts at 1, the first row under the header.
    EXPECT_EQ(quoteGridLink(m_quotes)->BookGrid, &m_book);
    EXPECT_EQ(quoteGridLink(m_quotes)->Tag, 1);
    EXPECT_EQ(m_book.columnCount(), 4);
    EXPECT_EQ(m_book.columnTexts(0).join(u','), u("卖⑤,卖④,卖③,卖②,卖①,,买①,买②,买③,买④,买⑤"));
    // Before the first poll the book shows only its labels.
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(m_book.rowTexts(row).mid(1), QStringList(3)) << row;
    EXPECT_EQ(buySaleObject(m_book)->QuoteGrid, &m_quotes);
}

TEST_F(GridPair, FillBookPutsAskLevelsAboveBidLevels)
{
    QSignalSpy changed(&m_book, &StringGrid::cellsChanged);
    m_book.setCell(col(BookColumn::Spare), 0, u("stale"));
    // Setting the stale cell reports a change of its own, so the spy is cleared. FillBook then has
    // to report its whole update in one signal and wipe the stale cell.
    changed.clear();
    FillBook(*bookOf("s"), m_book, 9.5);
    EXPECT_EQ(changed.size(), 1);
    // Row r from 0 to 4 shows slots 2r+1 and 2r+2, so row 4 has s9 and s10. Row 5 is blank and
    // divides the sides. Row r from 6 to 10 shows slots 2r-1 and 2r, so row 6 has s11 and s12.
    EXPECT_EQ(m_book.rowTexts(0), QStringList({u("卖⑤"), u("s1"), u("s2"), u("")}));
    EXPECT_EQ(m_book.rowTexts(4), QStringList({u("卖①"), u("s9"), u("s10"), u("")}));
    EXPECT_EQ(m_book.rowTexts(5), QStringList(4));
    EXPECT_EQ(m_book.rowTexts(6), QStringList({u("买①"), u("s11"), u("s12"), u("")}));
    EXPECT_EQ(m_book.rowTexts(10), QStringList({u("买⑤"), u("s19"), u("s20"), u("")}));
    EXPECT_EQ(buySaleObject(m_book)->PrevClose, 9.5);
}

TEST_F(GridPair, SelectingARowShowsItsBookAtOnce)
{
    addRow(1, "a", "10");
    addRow(2, "b", "20");
    addRow(3, "c", "x");
    selectQuoteRow(m_quotes, 3);
    EXPECT_EQ(quoteGridLink(m_quotes)->Tag, 3);
    EXPECT_EQ(m_book.cell(col(BookColumn::Price), 4), u("c9"));
    // The previous close of row 3 is the text x, which is no number and reads as 0.
    EXPECT_EQ(buySaleObject(m_book)->PrevClose, 0.0);
    selectQuoteRow(m_quotes, 2);
    EXPECT_EQ(m_book.cell(col(BookColumn::Price), 4), u("b9"));
    EXPECT_EQ(buySaleObject(m_book)->PrevClose, 20.0);

    // A row without a book leaves the book as it was.
    m_quotes.setAttachment(col(QuoteColumn::Code), 1, nullptr);
    selectQuoteRow(m_quotes, 1);
    // The selection itself moves on even so; what stays is the content of the book grid, still
    // that of row 2.
    EXPECT_EQ(quoteGridLink(m_quotes)->Tag, 1);
    EXPECT_EQ(m_book.cell(col(BookColumn::Price), 4), u("b9"));
}

TEST_F(GridPair, ReleaseDropsOneColumnOfRecords)
{
    addRow(1, "a", "10");
    addRow(2, "b", "20");
    // Releasing the books clears the code column below the header; the quote records in the name
    // column stay until their own call.
    ReleaseBookRecords(m_quotes);
    EXPECT_FALSE(bookRecord(m_quotes, 1));
    EXPECT_FALSE(bookRecord(m_quotes, 2));
    EXPECT_TRUE(quoteRecord(m_quotes, 2));
    ReleaseQuoteRecords(m_quotes);
    EXPECT_FALSE(quoteRecord(m_quotes, 1));
    // The header row keeps its link.
    EXPECT_TRUE(quoteGridLink(m_quotes));
}

} // namespace
} // namespace morlix::test
