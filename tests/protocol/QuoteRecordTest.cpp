/*
 * Follows a quote from the server's record to the client's values. The client sends a field list,
 * readQuoteFieldList turns it into requested fields, appendQuoteRecord writes code, name and those
 * fields in that order, and splitQuoteRecord with readQuoteRecord recover the values. The reader
 * relies on fixed positions, so the client's list and the record layout must change together.
 * Prices are whole thousandths, and book levels count from zero.
 */
#include "protocol/QuoteRecord.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using Kind = RequestedQuoteField::Kind;

TEST(QuoteFieldList, TheClientsListNamesTheRecordLayout)
{
    const QList<RequestedQuoteField> fields = readQuoteFieldList(quoteFieldList());
    // Code and name come first in a record without being requested, so the field at record
    // position n is requested field n - 2.
    ASSERT_EQ(fields.size(), quoteRecordFieldCount - 2); // the code and the name are not asked for
    // The best bid and ask appear here among the figures and a second time in the book further on.
    const QList<RequestedQuoteField> figures{{Kind::ChangePercent}, {Kind::Last},        {Kind::Change},
                                             {Kind::BidPrice, 0},   {Kind::AskPrice, 0}, {Kind::Volume},
                                             {Kind::Turnover},      {Kind::Open},        {Kind::PrevClose}};
    EXPECT_EQ(fields.first(figures.size()), figures);
    for (int level = 0; level < quoteBookLevelCount; ++level) {
        const auto slot = [&](qsizetype index) { return fields[index - 2]; };
        // The ask side runs backwards, from level 4 down to level 0, with a price and a volume per
        // level. Level 0 thus sits 8 places behind the figures and level 4 directly behind them.
        // The bid side starts 10 places behind the figures and runs forwards.
        const auto askAt = static_cast<qsizetype>(quoteFigureFieldCount + 2 * (4 - level));
        const auto bidAt = static_cast<qsizetype>(quoteFigureFieldCount + 10 + 2 * level);
        const auto at = static_cast<quint8>(level);
        EXPECT_EQ(slot(askAt), (RequestedQuoteField{Kind::AskPrice, at})) << level;
        EXPECT_EQ(slot(askAt + 1), (RequestedQuoteField{Kind::AskVolume, at})) << level;
        EXPECT_EQ(slot(bidAt), (RequestedQuoteField{Kind::BidPrice, at})) << level;
        EXPECT_EQ(slot(bidAt + 1), (RequestedQuoteField{Kind::BidVolume, at})) << level;
    }
}

// Level numbers in names start at one, so Sl5 is level 4, and bj6 is unknown because the book has
// five levels. The empty name between two commas also yields an Unknown entry; skipping it would
// shift the fields that follow.
TEST(QuoteFieldList, NamesReadWithoutParenthesesBlanksOrCase)
{
    const QList<RequestedQuoteField> fields = readQuoteFieldList(" (ZGJ) ,zdj,bj6,xyz,,Sl5");
    const QList<RequestedQuoteField> expected{{Kind::High},    {Kind::Low},     {Kind::Unknown},
                                              {Kind::Unknown}, {Kind::Unknown}, {Kind::AskVolume, 4}};
    EXPECT_EQ(fields, expected);
}

// Last is 10.52, the previous close 10.50 and the open 10.48. The two zeros stand for figures the
// client's list does not request, so other values there could not come back from a record. The
// asks rise from 10.53 to 10.57 and the bids fall from 10.52 to 10.48.
QuoteRecord stock()
{
    QuoteRecord quote{"600000",  toGbk(u"浦发银行"), 2, true, 10'520, 10'500, 10'480, 0, 0,
                      1'234'500, 12'987'654.32};
    for (std::size_t level = 0; level < 5; ++level) {
        quote.asks[level] = {10'530 + 10 * static_cast<qint64>(level), 100 * static_cast<qint64>(level + 1)};
        quote.bids[level] = {10'520 - 10 * static_cast<qint64>(level), 200 * static_cast<qint64>(level + 1)};
    }
    return quote;
}

// Only the figures that come from trading are cleared; the previous close and the book stay.
QuoteRecord notTraded()
{
    QuoteRecord quote = stock();
    quote.traded = false;
    quote.last = quote.open = quote.volume = 0;
    quote.turnover = 0.0;
    return quote;
}

// Three decimals make a thousandth visible in the text. The empty book levels have price and
// volume zero and must come back that way.
QuoteRecord warrant()
{
    QuoteRecord quote = stock();
    quote.code = "580001";
    quote.decimals = 3;
    quote.last = 123;
    quote.prevClose = 131;
    quote.open = 129;
    quote.asks = {{{124, 5'000'000}, {125, 1}, {}, {}, {}}};
    quote.bids = {{{123, 7}, {}, {}, {}, {}}};
    return quote;
}

TEST(QuoteRecords, ValuesComeBackFromTheRecordOfTheClientsList)
{
    // The list has no field for the number of decimals or for whether the stock has traded, so
    // whatever the reader gives for them comes from the other fields.
    const QList<RequestedQuoteField> fields = readQuoteFieldList(quoteFieldList());
    const struct
    {
        const char* name;
        QuoteRecord quote;
    } cases[] = {
        {"traded", stock()},
        {"before the first trade", notTraded()},
        {"warrant with empty book levels", warrant()},
        {"ascii name",
         [] {
             QuoteRecord quote = stock();
             quote.name = "PFYH";
             return quote;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text;
        appendQuoteRecord(text, c.quote, fields);
        QByteArray storage;
        const QuoteRecordFields split = splitQuoteRecord(text, storage);
        ASSERT_EQ(split.count, quoteRecordFieldCount);
        const std::optional<QuoteRecord> read = readQuoteRecord(split);
        ASSERT_TRUE(read.has_value()) << text.constData();
        EXPECT_EQ(*read, c.quote);
    }
}

// For the first row the change is 10.52 - 10.50 = 0.02, and 0.02 / 10.50 is 0.19 percent. For the
// warrant it is 0.123 - 0.131 = -0.008, or -6.11 percent. Without a trade both are zero, not a
// fall of 100 percent, and the last price is written as 0.000 even with two decimals.
TEST(QuoteRecords, FiguresDerivedFromTheLastPrice)
{
    const struct
    {
        const char* name;
        QuoteRecord quote;
        QByteArray figures; // zdf, zx, rzd, bj1, sj1
    } cases[] = {
        {"up", stock(), "0.19,10.52,0.02,10.52,10.53"},
        {"not traded", notTraded(), "0.00,0.000,0.00,10.52,10.53"},
        {"warrant down", warrant(), "-6.11,0.123,-0.008,0.123,0.124"},
    };
    for (const auto& c : cases) {
        QByteArray text;
        appendQuoteRecord(text, c.quote, readQuoteFieldList("zdf,zx,rzd,bj1,sj1"));
        EXPECT_EQ(text, c.quote.code + ',' + c.quote.name + ',' + c.figures) << c.name;
    }
}

// The empty place keeps the volume in the third requested position, where the caller expects it.
TEST(QuoteRecords, AFieldNameTheServiceDoesNotKnowKeepsAnEmptyPlace)
{
    QByteArray text;
    appendQuoteRecord(text, stock(), readQuoteFieldList("zx,what,cjl"));
    EXPECT_EQ(text, "600000," + toGbk(u"浦发银行") + ",10.52,,1234500");
}

TEST(QuoteRecords, RecordsCutShortOrDamagedGiveNoValues)
{
    QByteArray whole;
    appendQuoteRecord(whole, stock(), readQuoteFieldList(quoteFieldList()));
    QByteArray storage;
    for (qsizetype commas = 0; commas < quoteRecordFieldCount - 1; ++commas) {
        qsizetype end = -1;
        // Finds the comma numbered commas + 1 and cuts before it, so the piece has commas + 1
        // fields. With commas at 0 that is the code alone; the last pass lacks just the final
        // field.
        for (qsizetype i = 0; i <= commas; ++i)
            end = whole.indexOf(',', end + 1);
        const QuoteRecordFields split = splitQuoteRecord(whole.left(end), storage);
        EXPECT_EQ(split.count, commas + 1);
        // The figures are complete well before the book is, so a caller can still tell whether a
        // short record holds them, though readQuoteRecord refuses it.
        EXPECT_EQ(split.hasFigures(), commas + 1 >= quoteFigureFieldCount);
        EXPECT_FALSE(split.hasBook());
        EXPECT_FALSE(readQuoteRecord(split).has_value()) << commas;
    }
    // The three damages are one field too many, a price that is not a number and a negative
    // volume. The replacements work on copies because replace changes the array it is called on.
    // ",10.50," also matches the third bid price, so two fields are damaged there.
    for (const QByteArray& damaged : {whole + ",1", QByteArray(whole).replace(",10.50,", ",10.5x,"),
                                      QByteArray(whole).replace(",1234500,", ",-1,")}) {
        const QuoteRecordFields split = splitQuoteRecord(damaged, storage);
        EXPECT_FALSE(readQuoteRecord(split).has_value()) << damaged.constData();
    }
}

// Blanks inside a field go as well, so "600 000" becomes 600000. A text of blanks alone has no
// fields, not one empty field.
TEST(QuoteRecords, BlanksAnywhereInARecordAreRemoved)
{
    QByteArray storage;
    const QuoteRecordFields split = splitQuoteRecord(" \t600 000 , P F , 1.00 \r\n", storage);
    ASSERT_EQ(split.count, 3);
    EXPECT_EQ(split.text, "600000,PF,1.00");
    EXPECT_EQ(split[QuoteField::Code], "600000");
    EXPECT_EQ(split[QuoteField::Name], "PF");
    EXPECT_EQ(split.fields[2], "1.00");
    EXPECT_EQ(splitQuoteRecord(" \t\r\n", storage).count, 0);
}

// An empty record at the front or between two others is kept, so "a;;b" gives three records, while
// separators at the end add none: "a;" and "a;;" both give one.
TEST(QuoteReplies, RecordsSplitAtSemicolonsWithOneFinalSeparatorDropped)
{
    const struct
    {
        QByteArray reply;
        QList<QByteArrayView> records;
    } cases[] = {
        {"", {}},          {";", {}},
        {"a", {"a"}},      {"a;", {"a"}},
        {"a;;", {"a"}},    {"a;;b", {"a", "", "b"}},
        {";a", {"", "a"}}, {"a;b;", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitQuoteReply(c.reply), c.records) << c.reply.constData();
}

} // namespace
} // namespace morlix::test
