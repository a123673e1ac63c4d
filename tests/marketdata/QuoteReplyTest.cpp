/*
 * Follows quotes from the holdings list to the screen grids: codes are collected and joined, the
 * request address is built, the reply bytes are parsed into rows, and the rows are applied to the
 * quote grid and the book beside it. No server takes part, since ProcessQuoteReply is handed bytes
 * built by record() or written out by hand. Requested codes carry one leading digit that replies
 * lack, so a request for 1600000 is answered by a record beginning with 600000.
 */
#include "marketdata/QuoteReply.h"
#include "marketdata/HQBuySale.h"
#include "marketdata/QuoteRequest.h"
#include "marketdata/QuoteTextCache.h"

#include "common/GbkCodec.h"
#include "common/StringGrid.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A full record of 31 fields: the quote fields as given, then a book whose slot i holds "b<i>".
QByteArray record(const char* code, const char16_t* name, const char* last, const char* prevClose,
                  const char* volume = "123456", const char* turnover = "12345", const char* open = "10.00")
{
    // The two 9.99 fields stand where the change in percent and the change in price go. No
    // expected row shows 9.99, which proves that both figures are computed from the last price and
    // the previous close. The record has no semicolon at its end; callers add it where they need
    // one.
    QByteArray text = QByteArray(code) + ',' + toGbk(QStringView(name)) + ",9.99," + last +
                      ",9.99,10.01,10.02," + volume + ',' + turnover + ',' + open + ',' + prevClose;
    // Slots count from 1 and follow the previous close directly. Each text names its own slot, so
    // a book read one field too early or too late shows up at once.
    for (int slot = 1; slot <= 20; ++slot)
        text += ",b" + QByteArray::number(slot);
    return text;
}

TEST(HeldStockCodes, HeaderThenTheCodeOfEveryHoldingsRow)
{
    // Item 0 is the header even when there are no holdings. Codes are trimmed, and a row without a
    // code still gives an empty item, so item numbers keep matching the holdings rows.
    EXPECT_EQ(heldStockCodes({}), QStringList{u("股票代码")});
    EXPECT_EQ(heldStockCodes({u(" 600000 ,浦发银行,100"), u(",x"), u("000001")}),
              (QStringList{u("股票代码"), u("600000"), u(""), u("000001")}));
}

TEST(JoinQuoteCodes, SkipsHeaderAndEmptyItems)
{
    // The first item is dropped as the header whatever it says. 600000 gets a leading 1 and 000001
    // a leading 0, and an empty item in the middle leaves no extra comma.
    EXPECT_EQ(JoinQuoteCodes({u("header"), u("600000"), u(""), u("000001")}), "1600000,0000001");
    // A comma follows every item but the list's last one, so an empty last item leaves one behind.
    EXPECT_EQ(JoinQuoteCodes({u("header"), u("600000"), u("000001"), u("")}), "1600000,0000001,");
    EXPECT_EQ(JoinQuoteCodes({u("header")}), "");
    EXPECT_EQ(JoinQuoteCodes({u("header"), u(""), u("")}), "");
    EXPECT_EQ(JoinQuoteCodes({}), "");
}

TEST(QuoteRequestAddress, AddsSlashOnlyWhenMissing)
{
    // The list names 29 fields. Together with the code and the name, which open each record, that
    // makes the 31 fields built by record(): 11 for the quote and 20 for the book. The parser
    // depends on this order.
    const QByteArray fields =
        "&field=(zdf),zx,(rzd),bj1,sj1,cjl,cje,jkp,zsp,sj5,sl5,sj4,sl4,sj3,sl3,sj2,sl2,sj1,sl1,"
        "bj1,bl1,bj2,bl2,bj3,bl3,bj4,bl4,bj5,bl5";
    EXPECT_EQ(quoteRequestAddress("http://127.0.0.1:8080/hq1", "1600000"),
              "http://127.0.0.1:8080/hq1/BinStock.dll?stock=1600000" + fields);
    EXPECT_EQ(quoteRequestAddress("http://h/hq2/", "1600000,0000001"),
              "http://h/hq2/BinStock.dll?stock=1600000,0000001" + fields);
}

// One record with the row expected from it. The direction is the sign of the change, 1, 0 or -1,
// and hasBook tells whether the record was long enough to carry a book.
struct RecordCase
{
    const char* name;
    QByteArray record;
    QStringList cells;
    int direction;
    bool hasBook;
};

class QuoteRecords : public ::testing::TestWithParam<RecordCase>
{
};

// Alone, and twice through one text cache as a list's polls are: the second poll takes its
// all-day texts from the first.
TEST_P(QuoteRecords, CellsAndRecords)
{
    const RecordCase& c = GetParam();
    QuoteTextCache texts;
    // The three rounds run without a cache, with an empty one and with one already filled. All
    // must give equal cells, so a cache may save work but never change a result.
    for (QuoteTextCache* cache : {static_cast<QuoteTextCache*>(nullptr), &texts, &texts}) {
        // The semicolon after the record must not add a second row. The leading digit is 1 even
        // for 000001, so it plays no part in matching the reply to the request.
        const auto rows = ProcessQuoteReply(c.record + ';', "1" + c.record.left(6), cache);
        ASSERT_TRUE(rows.ok()) << rows.error().toStdString();
        ASSERT_EQ(rows->size(), 1);
        const QuoteRow& row = rows->front();
        EXPECT_EQ(row.cells, c.cells);
        ASSERT_TRUE(row.quote);
        EXPECT_EQ(row.quote->Direction(), c.direction);
        EXPECT_EQ(row.book != nullptr, c.hasBook);
    }
}

TEST(QuoteReply, KeptTextsFollowChangesBetweenPolls)
{
    // One cache serves all three polls below, so whatever it kept from an earlier reply can reach
    // a later one.
    QuoteTextCache texts;
    // Parses each reply with the shared cache and again without, then compares the two, so a kept
    // text that outlived its value shows as a difference. The check on rows is an EXPECT because a
    // gtest ASSERT cannot be used in a function that returns a value.
    const auto poll = [&texts](const QByteArray& reply) {
        const auto rows = ProcessQuoteReply(reply, "1600000,0000001", &texts);
        EXPECT_TRUE(rows.ok());
        const auto alone = ProcessQuoteReply(reply, "1600000,0000001");
        for (qsizetype i = 0; i < rows->size(); ++i) {
            EXPECT_EQ((*rows)[i].cells, (*alone)[i].cells) << i;
            EXPECT_EQ((*rows)[i].quote->PrevClose(), (*alone)[i].quote->PrevClose()) << i;
        }
        return *rows;
    };
    const QByteArray b = record("000001", u"平安银行", "9.00", "10.00");
    const QList<QuoteRow> first = poll(record("600000", u"浦发银行", "11.00", "10.00") + ';' + b);
    const QList<QuoteRow> same = poll(record("600000", u"浦发银行", "11.50", "10.00") + ';' + b);
    const int name = col(QuoteColumn::Name);
    // Sharing is stronger than equality: the second poll must hand out the very string data of the
    // first, although the last price moved from 11.00 to 11.50 in between.
    EXPECT_TRUE(same[0].cells[name].isSharedWith(first[0].cells[name]));
    EXPECT_TRUE(same[1].cells[name].isSharedWith(first[1].cells[name]));
    // Renamed, a new previous close and a new opening price the next day.
    const QList<QuoteRow> next =
        poll(record("600000", u"ST浦发", "11.50", "10.50", "100", "100", "10.60") + ';' + b);
    EXPECT_EQ(next[0].cells[name], u("ST浦发"));
    EXPECT_EQ(next[0].cells[col(QuoteColumn::PrevClose)], u("10.50"));
    EXPECT_EQ(next[0].cells[col(QuoteColumn::Open)], u("10.60"));
    // The number in the record has to move from 10.0 to 10.5 along with the text; a new text
    // beside an old number would give wrong changes and colours.
    EXPECT_DOUBLE_EQ(next[0].quote->PrevClose(), 10.5);
}

INSTANTIATE_TEST_SUITE_P(
    Records, QuoteRecords,
    ::testing::Values(
        RecordCase{"rising",
                   record("600000", u"浦发银行", "11.00", "10.00"),
                   {u("600000"), u("浦发银行"), u("10.00"), u("11.00"), u("1.000"), u("10.01"), u("10.02"),
                    u("1,235"), u("1.24"), u("10.00"), u("10.00")},
                   1,
                   true},
        RecordCase{"falling",
                   record("000001", u"平安银行", "9.5", "10"),
                   {u("000001"), u("平安银行"), u("-5.00"), u("9.5"), u("-0.500"), u("10.01"), u("10.02"),
                    u("1,235"), u("1.24"), u("10.00"), u("10")},
                   -1,
                   true},
        // No trade yet: the last price shows the previous close as received.
        RecordCase{"noTradeYet",
                   record("600000", u"浦发银行", "0.000", "10.00"),
                   {u("600000"), u("浦发银行"), u("0.00"), u("10.00"), u("0.000"), u("10.01"), u("10.02"),
                    u("1,235"), u("1.24"), u("10.00"), u("10.00")},
                   0,
                   true},
        RecordCase{"noPrevClose",
                   record("600000", u"浦发银行", "5.00", "0", "0", "0"),
                   {u("600000"), u("浦发银行"), u("----"), u("5.00"), u("----"), u("10.01"), u("10.02"),
                    u("0"), u("0.00"), u("10.00"), u("0")},
                   1,
                   true},
        RecordCase{"notNumbers",
                   record("600000", u"浦发银行", "x", "y", "z", "w"),
                   {u("600000"), u("浦发银行"), u("----"), u("x"), u("----"), u("10.01"), u("10.02"), u("0"),
                    u("0.00"), u("10.00"), u("y")},
                   0,
                   true},
        // Blanks anywhere in a record are removed, names included.
        RecordCase{"blanks",
                   "  600000, S T 1 ,1,10.5,1,10.01,10.02,100,10000,10,10" + QByteArray(20, ',') + "  ",
                   {u("600000"), u("ST1"), u("5.00"), u("10.5"), u("0.500"), u("10.01"), u("10.02"), u("1"),
                    u("1.01"), u("10"), u("10")},
                   1,
                   true},
        RecordCase{"noBook",
                   "600000,A,1,10.5,1,10.01,10.02,100,10000,10,10,1,2",
                   {u("600000"), u("A"), u("5.00"), u("10.5"), u("0.500"), u("10.01"), u("10.02"), u("1"),
                    u("1.01"), u("10"), u("10")},
                   1,
                   false},
        // Too short for figures: kept as received, with a quote record of no change.
        RecordCase{"short", "600000,A,1,10.5", {u("600000"), u("A"), u("1"), u("10.5")}, 0, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(QuoteReply, BookSlotsInReplyOrder)
{
    // Asks arrive from the farthest level to the nearest, so ask 1 sits in slots 9 and 10 and ask
    // 5 in slots 1 and 2. Bids run the other way, from bid 1 in slots 11 and 12 to bid 5 in slots
    // 19 and 20.
    const auto rows = ProcessQuoteReply(record("600000", u"浦发银行", "11.00", "10.00"), "1600000");
    ASSERT_TRUE(rows.ok());
    const THQBuySale& book = *rows->front().book;
    for (int slot = 1; slot <= 20; ++slot)
        EXPECT_EQ(book.Slot(slot), u("b") + QString::number(slot));
    EXPECT_EQ(book.AskLevel(1).value(), u("b9,b10"));
    EXPECT_EQ(book.AskLevel(5).value(), u("b1,b2"));
    EXPECT_EQ(book.BidLevel(1).value(), u("b11,b12"));
    EXPECT_EQ(book.BidLevel(5).value(), u("b19,b20"));
}

TEST(QuoteReply, BookBeyondAsciiIsDecoded)
{
    // The GBK character is glued to the last book field, so slot 20 must read "b20" plus that
    // character, while the early slots stay as they were. The 32nd field, "extra", must not leak
    // into the book.
    const QByteArray reply = record("600000", u"浦发银行", "11.00", "10.00") + toGbk(u"买") + ",extra";
    const auto rows = ProcessQuoteReply(reply, "1600000");
    ASSERT_TRUE(rows.ok());
    const THQBuySale& book = *rows->front().book;
    EXPECT_EQ(book.Slot(1), u("b1"));
    EXPECT_EQ(book.Slot(20), u("b20买"));
    EXPECT_EQ(book.BidLevel(5).value(), u("b19,b20买"));
}

TEST(QuoteReply, RecordsSplitAtSemicolons)
{
    const QByteArray a = record("600000", u"浦发银行", "11.00", "10.00");
    const QByteArray b = record("000001", u"平安银行", "9.00", "10.00");
    // An empty or blank record between two others keeps its place as a row without a quote, so
    // later records stay in step with the requested codes. At the end of a reply, one or two
    // semicolons add no row, while a third adds one unfilled row.
    const struct
    {
        QByteArray reply;
        std::vector<bool> filled;
    } cases[] = {{a + ';' + b, {true, true}},
                 {a + ';' + b + ';', {true, true}},
                 {a + ";;" + b + ';', {true, false, true}},
                 {a + ";  ;" + b, {true, false, true}},
                 {a + ";;", {true}},
                 {a + ";;;", {true, false}}};
    for (const auto& c : cases) {
        const auto rows = ProcessQuoteReply(c.reply, "1600000,0000001");
        ASSERT_TRUE(rows.ok());
        // The sizes are asserted first because the loop below indexes the rows by the expected
        // count.
        ASSERT_EQ(static_cast<std::size_t>(rows->size()), c.filled.size()) << c.reply.constData();
        for (std::size_t i = 0; i < c.filled.size(); ++i)
            EXPECT_EQ((*rows)[static_cast<qsizetype>(i)].quote != nullptr, c.filled[i]) << i;
    }
}

TEST(QuoteReply, FailsUnlessItBeginsWithTheFirstRequestedCode)
{
    const QByteArray a = record("600000", u"浦发银行", "11.00", "10.00");
    const QByteArray b = record("000001", u"平安银行", "9.00", "10.00");
    // The reply must open with the first requested code, less its leading digit. Records in the
    // wrong order, an error page, a reply cut to five digits and an empty request all fail. So
    // does the request 160000, although its five digits do begin the reply, while a bare six-digit
    // code is enough to succeed.
    EXPECT_FALSE(ProcessQuoteReply("", "1600000").ok());
    EXPECT_FALSE(ProcessQuoteReply(b + ';' + a, "1600000,0000001").ok());
    EXPECT_FALSE(ProcessQuoteReply("<html>", "1600000").ok());
    EXPECT_FALSE(ProcessQuoteReply("60000", "1600000").ok());
    EXPECT_FALSE(ProcessQuoteReply(a, "").ok());
    EXPECT_FALSE(ProcessQuoteReply(a, "160000").ok());
    EXPECT_TRUE(ProcessQuoteReply("600000", "1600000").ok());
}

class ApplyQuotes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetupBookGrid(m_book);
        SetupQuoteGrid(m_quotes, m_book);
    }
    void apply(const QByteArray& reply, const QByteArray& codes, int selectedRow)
    {
        // A failed parse ends only this helper, since a gtest ASSERT returns from the function it
        // stands in; the calling test goes on.
        const auto rows = ProcessQuoteReply(reply, codes);
        ASSERT_TRUE(rows.ok());
        applyQuoteRows(m_quotes, *rows, selectedRow, &m_book);
    }

    StringGrid m_book;
    StringGrid m_quotes;
};

TEST_F(ApplyQuotes, RowsRecordsAndSelectedBookInOneReport)
{
    // The spy is attached after SetUp, so the signals of preparing the grids are not counted. Two
    // rows of cells with their records must then cause a single report.
    QSignalSpy changed(&m_quotes, &StringGrid::cellsChanged);
    apply(record("600000", u"浦发银行", "11.00", "10.00") + ';' +
              record("000001", u"平安银行", "9.00", "10.00"),
          "1600000,0000001", 2);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(m_quotes.rowCount(), 3);
    // The selected row passed in, 2, decides whose book is shown; it does not move the grid's own
    // current row, which stays at 1.
    EXPECT_EQ(m_quotes.currentRow(), 1);
    EXPECT_EQ(m_quotes.cell(col(QuoteColumn::Name), 2), u("平安银行"));
    EXPECT_EQ(quoteRecord(m_quotes, 2)->Direction(), -1);
    ASSERT_TRUE(bookRecord(m_quotes, 2));
    // The book of the selected row, row 2, with that row's previous close.
    EXPECT_EQ(m_book.rowTexts(4), QStringList({u("卖①"), u("b9"), u("b10"), u("")}));
    EXPECT_EQ(m_book.rowTexts(10), QStringList({u("买⑤"), u("b19"), u("b20"), u("")}));
    EXPECT_EQ(buySaleObject(m_book)->PrevClose, 10.0);
    EXPECT_EQ(buySaleObject(m_book)->QuoteGrid, &m_quotes);
}

TEST_F(ApplyQuotes, EmptyRecordLeavesAnEmptyRowWithoutRecords)
{
    // The first reply fills row 2 with cells, a quote and a book, so that the second, whose middle
    // record is empty, has something to clear.
    apply(record("600000", u"浦发银行", "11.00", "10.00") + ';' +
              record("600036", u"招商银行", "9.00", "10.00") + ';' +
              record("000001", u"平安银行", "9.00", "10.00"),
          "1600000,1600036,0000001", 1);
    apply(record("600000", u"浦发银行", "11.00", "10.00") + ";;" +
              record("000001", u"平安银行", "9.00", "10.00"),
          "1600000,1600036,0000001", 1);
    ASSERT_EQ(m_quotes.rowCount(), 4);
    // This is a list of eleven empty strings, one for each quote column. Nothing of 600036 may
    // remain in row 2, and 000001 must still be found in row 3 and not move up.
    EXPECT_EQ(m_quotes.rowTexts(2), QStringList(11));
    EXPECT_FALSE(quoteRecord(m_quotes, 2));
    EXPECT_FALSE(bookRecord(m_quotes, 2));
    EXPECT_EQ(m_quotes.cell(col(QuoteColumn::Code), 3), u("000001"));
}

TEST_F(ApplyQuotes, ShortRecordLeavesNoStaleCellsAndBookUnchanged)
{
    apply(record("600000", u"浦发银行", "11.00", "10.00"), "1600000", 1);
    // Keeps the texts of ask 1 from the full record, to compare after the short one arrives.
    const QStringList book = m_book.rowTexts(4);
    apply("600000,A,1", "1600000", 1);
    // The three received fields are written and the other eight cells blanked, or the old prices
    // would stand beside the new name. Without a book in the record, the row loses its own, but
    // the book on screen keeps what it showed.
    EXPECT_EQ(m_quotes.rowTexts(1), QStringList({u("600000"), u("A"), u("1"), u(""), u(""), u(""), u(""),
                                                 u(""), u(""), u(""), u("")}));
    EXPECT_FALSE(bookRecord(m_quotes, 1));
    EXPECT_EQ(m_book.rowTexts(4), book);
}

TEST_F(ApplyQuotes, FewerRecordsDropRowsAndKeepTheCurrentOneInside)
{
    apply(record("600000", u"浦发银行", "11.00", "10.00") + ';' +
              record("000001", u"平安银行", "9.00", "10.00"),
          "1600000,0000001", 1);
    // Row 2 is made current because the next reply removes it: one record leaves the header and
    // row 1, and the current row has to fall back to 1.
    m_quotes.setCurrentRow(2);
    apply(record("600000", u"浦发银行", "11.00", "10.00"), "1600000", 1);
    EXPECT_EQ(m_quotes.rowCount(), 2);
    EXPECT_EQ(m_quotes.currentRow(), 1);
}

} // namespace
} // namespace morlix::test
