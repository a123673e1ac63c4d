/*
 * Checks the text records for money, stocks, holdings and fund figures by writing them, reading
 * them back and comparing. Items are divided by commas; stocks records are joined by a bar and
 * holding rows by a semicolon. Names are GBK bytes, whose second byte can equal the bar, so
 * several cases use such a character. Damaged texts have to be refused as a whole and give no
 * partial result.
 */
#include "protocol/AccountRecords.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QByteArray gbk(const char16_t* text)
{
    return toGbk(QStringView(text));
}

TEST(MoneyRecord, ReadsBackWhatItWritesAndRefusesDamage)
{
    const MoneyRecord record = {"500.00", "1234567.89"};
    EXPECT_EQ(writeMoneyRecord(record), "500.00,1234567.89");
    EXPECT_EQ(readMoneyRecord(writeMoneyRecord(record)), record);
    // The items are checked to be numbers but kept as written: 2e3 does not become 2000.
    EXPECT_EQ(readMoneyRecord("-1.5,2e3"), (MoneyRecord{"-1.5", "2e3"}));
    // Exactly two items are needed, and both have to be numbers.
    for (const char* damaged : {"", "500.00", ",", "500.00,", "x,1", "1,x", "1,2,3", "<html>,1"})
        EXPECT_FALSE(readMoneyRecord(damaged)) << damaged;
}

TEST(StocksRecords, ReadBackWhatTheyWrite)
{
    const StocksRecord whole = {"600000", gbk(u"浦发银行"), "800", "9.5"};
    // Cutting at each bar byte would split this name in two. The reader has to step over whole GBK
    // characters to find the real separators.
    const StocksRecord gbkBar = {"600001", gbk(u"亅亅"), "100", "1.00"}; // "亅" ends in the byte "|"
    const StocksRecord twoItems = {"000002", gbk(u"万科A"), {}, {}};
    const StocksRecord codeOnly = {"000003", {}, {}, {}};
    const QList<QList<StocksRecord>> lists = {
        {whole},
        {whole, gbkBar},
        {whole, StocksRecord(), twoItems, codeOnly},
    };
    for (const QList<StocksRecord>& list : lists) {
        const QByteArray body = writeStocksRecords(list);
        EXPECT_EQ(readStocksRecords(body), list) << body.constData();
    }
    // Empty items at the end are left out together with their commas, so a record with a code
    // alone is just 000003.
    EXPECT_EQ(writeStocksRecords({whole, codeOnly}), gbk(u"600000,浦发银行,800,9.5|000003"));
}

TEST(StocksRecords, EmptyAndTrailingRecords)
{
    // A blank stands for the empty list in writing, yet it reads back as one empty record, so this
    // case does not return to what was written.
    EXPECT_EQ(writeStocksRecords({}), " ");
    EXPECT_EQ(readStocksRecords(" "), QList<StocksRecord>{StocksRecord()}) << "a blank is one empty record";
    EXPECT_EQ(readStocksRecords(""), QList<StocksRecord>());
    EXPECT_EQ(readStocksRecords("|"), QList<StocksRecord>());
    EXPECT_EQ(readStocksRecords("600000,A|"), (QList<StocksRecord>{{"600000", "A", {}, {}}}));
    EXPECT_EQ(readStocksRecords("600000,A||"), (QList<StocksRecord>{{"600000", "A", {}, {}}}));
    EXPECT_EQ(readStocksRecords(gbk(u" 　600000,A,1,2,extra　|")),
              (QList<StocksRecord>{{"600000", "A", "1", "2"}}))
        << "records are trimmed of ideographic blanks too; items after the fourth are not read";
}

TEST(StocksRecords, ARecordWithoutACodeRefusesTheBody)
{
    // A code is six digits. One bad record refuses the whole body, as in the second text, where a
    // good record comes before the five-digit 60000.
    for (const char* damaged :
         {"<html>error</html>", "600000,A,100,1|60000", "6000001,A,1,1", "abcdef,A", ",A,1,1"})
        EXPECT_FALSE(readStocksRecords(damaged)) << damaged;
}

const HoldingRecord holding = {"600000",   gbk(u"浦发银行"), "1000",      "500",  "10.00",
                               "10.02",    "11.00",          "2.00",      "9.78", "980.00",
                               "11000.00", "10.05",          gbk(u"正常")};

TEST(HoldingRecord, ReadsBackWhatItWrites)
{
    EXPECT_EQ(readHoldingRecord(writeHoldingRecord(holding)), holding);
    HoldingRecord suspended = holding;
    suspended.name = gbk(u"亅某");
    suspended.state = gbk(u"停牌");
    const QByteArray rows = writeHoldingRows({holding, suspended});
    // The semicolon stands between rows and not after the last one.
    EXPECT_EQ(rows, writeHoldingRecord(holding) + ';' + writeHoldingRecord(suspended));
    EXPECT_EQ(writeHoldingRows({}), QByteArray());
}

TEST(HoldingRecord, BlanksAreDroppedAndShortRowsRefused)
{
    // The thirteen items of a holding are followed by one more, which is ignored, and the blanks
    // around the name are removed.
    EXPECT_EQ(readHoldingRecord(
                  gbk(u"600000, 浦发 ,1000,500,10.00,10.02,11.00,2.00,9.78,980.00,11000.00,10.05,x,more"))
                  .value()
                  .name,
              gbk(u"浦发"));
    EXPECT_FALSE(readHoldingRecord("600000,A,1"));
    EXPECT_FALSE(readHoldingRecord(""));
}

TEST(FundFigures, ReadBackWhatTheyWrite)
{
    const FundFigures figures = {"95000.00", "100500.00", "0.25", "0.10", "0.50",  "1.00",      "0.50",
                                 "60.00",    "12.00",     "3",    "-2",   "5.00%", gbk(u"一段")};
    const QByteArray text = writeFundFigures(figures);
    // With one comma fewer than there are figures, no item is left out, not even an empty one.
    EXPECT_EQ(text.count(','), fundFigureCount - 1);
    // A plain split at commas is enough here, because the second byte of a GBK character is 0x40
    // or higher and a comma is 0x2C.
    EXPECT_EQ(readFundFigures(text.split(',')), figures);
    QList<QByteArray> items = fundFigureItems(figures);
    // With one item missing the reader refuses the list and does not fill the gap with an empty
    // value.
    items.removeLast();
    EXPECT_FALSE(readFundFigures(items));
}

} // namespace
} // namespace morlix::test
