/*
 * Writes order and deal records as comma-separated items, joins them into a list, and reads the
 * list back. Reading has two stages: readListRecords cuts the text into records and items without
 * knowing their meaning, then readOrderListRecord or readDealListRecord assigns items by position.
 * Because position is all that identifies an item, empty items must keep their place.
 */
#include "protocol/OrderListRecords.h"
#include "protocol/OrderMessage.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QByteArray gbk(const char16_t* text)
{
    return toGbk(QStringView(text));
}

// An order record has ten items. The ninth is empty here, so the round trip fails if empty items
// are dropped and the state moves up one place.
const OrderListRecord reported = {"1001", "600000",   gbk(u"浦发银行"), "r", "10.50",
                                  "1000", "09:31:00", "0.00",           "",  gbk(u"已报")};
const OrderListRecord cancelled = {"1002", "580001",   gbk(u"亅认购"), "d",        "0.123",
                                   "100",  "09:32:00", "0.000",        "09:32:00", gbk(u"已成")};

// A deal record has fourteen items, four more than an order record.
const DealListRecord deal = {"1003",     "000001", gbk(u"平安银行"), "11.00",    gbk(u"买入"),
                             "10.50",    "1000",   "10.52",          "09:31:00", "10.50",
                             "09:31:02", "21.00",  "0.00",           "-12.30"};

TEST(OrderListRecords, ReadBackWhatTheyWrite)
{
    const QList<QList<OrderListRecord>> orderLists = {{}, {reported}, {reported, cancelled}};
    for (const QList<OrderListRecord>& list : orderLists) {
        QList<QByteArray> written;
        for (const OrderListRecord& record : list)
            written.append(writeOrderListRecord(record));
        const QList<QList<QByteArray>> items = readListRecords(writeListRecords(written));
        ASSERT_EQ(items.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            EXPECT_EQ(readOrderListRecord(items[i]), list[i]) << i;
    }
    const QList<QList<QByteArray>> deals = readListRecords(writeListRecords({writeDealListRecord(deal)}));
    ASSERT_EQ(deals.size(), 1);
    EXPECT_EQ(readDealListRecord(deals.first()), deal);
}

// The blank matters once the list is sent as a success reply: an envelope with nothing behind its
// prefix does not read as a success, while one with a single blank does.
TEST(OrderListRecords, AnEmptyListIsOneBlankAndReadsAsNoRecords)
{
    EXPECT_EQ(writeListRecords({}), " ");
    EXPECT_TRUE(readListRecords(" ").isEmpty());
    EXPECT_TRUE(readListRecords("").isEmpty());
}

TEST(OrderListRecords, RecordsEndAtSemicolonsAndLineBreaks)
{
    // Blanks around items go away and empty records are skipped, but the empty item in "5,,6"
    // stays, so 6 remains the third item.
    const QList<QList<QByteArray>> items = readListRecords("1, 2 ;;3\r\n4\n;\r\n;5,,6");
    const QList<QList<QByteArray>> expected = {{"1", "2"}, {"3"}, {"4"}, {"5", "", "6"}};
    EXPECT_EQ(items, expected);
}

TEST(OrderListRecords, ShortRecordsAreRefusedAndLongOnesReadTheirFixedItems)
{
    QList<QByteArray> items = readListRecords(writeOrderListRecord(reported)).first();
    items.removeLast();
    EXPECT_FALSE(readOrderListRecord(items));
    EXPECT_FALSE(readOrderListRecord({}));
    // The ten items of an order are too few for a deal, so the record is refused and not filled in
    // part.
    EXPECT_FALSE(readDealListRecord(readListRecords(writeOrderListRecord(reported)).first()));

    QList<QByteArray> longer = readListRecords(writeDealListRecord(deal)).first();
    // Items behind the fixed ones are ignored, so a longer record still reads the same.
    longer.append("extra");
    EXPECT_EQ(readDealListRecord(longer), deal);
}

TEST(OrderListRecords, OrderKindLetters)
{
    EXPECT_EQ(orderKindOfLetter("r"), OrderKind::Buy);
    EXPECT_EQ(orderKindOfLetter("c"), OrderKind::Sell);
    EXPECT_EQ(orderKindOfLetter("d"), OrderKind::Cancel);
    // The match is on the whole text and is case-sensitive: "R" and "rr" give no kind.
    for (const char* other : {"", "x", "R", "rr"})
        EXPECT_FALSE(orderKindOfLetter(other)) << other;
}

} // namespace
} // namespace morlix::test
