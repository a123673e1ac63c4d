/*
 * Checks the comma-separated request for a buy, sell or cancel. orderMessageOf fills in the market
 * and the kind letter from the code, writeOrderMessage produces the GBK text, and readOrderMessage
 * takes it apart again or names the fault. A buy or sell has seven fields; a cancel has eight, the
 * last being the contract. The reader settles the kind first, since the expected number of fields
 * depends on it.
 */
#include "protocol/OrderMessage.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QByteArray gbk(const char16_t* text)
{
    return toGbk(QStringView(text));
}

TEST(OrderMessage, ReadsBackWhatItWrites)
{
    // The contract is not an argument of orderMessageOf and is set afterwards. From 031001 come
    // the market SZ and the letter Z seen in the expected text.
    OrderMessage cancel = orderMessageOf(OrderKind::Cancel, "031001", gbk(u"某认沽"), "1.000", "100");
    cancel.contract = "88";
    // The server refuses it, but the request still has the cancel's eight fields.
    const OrderMessage cancelWithoutContract =
        orderMessageOf(OrderKind::Cancel, "600000", gbk(u"浦发银行"), "10.50", "100");
    const struct
    {
        OrderMessage message;
        const char16_t* text;
    } cases[] = {
        {orderMessageOf(OrderKind::Buy, "600000", gbk(u"浦发银行"), "10.5", "1000"),
         u"r,600000,浦发银行,SH,A,10.5,1000"},
        {orderMessageOf(OrderKind::Sell, "000001", gbk(u"平安银行"), "9", "150"),
         u"c,000001,平安银行,SZ,A,9,150"},
        {orderMessageOf(OrderKind::Buy, "580001", gbk(u"某认购"), "0.123", "1000"),
         u"r,580001,某认购,SH,Z,0.123,1000"},
        {cancel, u"d,031001,某认沽,SZ,Z,1.000,100,88"},
        {cancelWithoutContract, u"d,600000,浦发银行,SH,A,10.50,100,"},
        // The second byte of "亅" is "|"; a name may be empty.
        {orderMessageOf(OrderKind::Sell, "600000", gbk(u"亅亅"), "1", "100"), u"c,600000,亅亅,SH,A,1,100"},
        {orderMessageOf(OrderKind::Buy, "600000", {}, "1", "100"), u"r,600000,,SH,A,1,100"},
    };
    for (const auto& c : cases) {
        const QByteArray text = writeOrderMessage(c.message);
        // Comparing the bytes fixes the field order. A cancel with an empty contract ends in a
        // comma; without that comma it would have seven fields and be refused.
        EXPECT_EQ(text, gbk(c.text));
        OrderMessage read;
        ASSERT_EQ(readOrderMessage(text, read), OrderMessageFault::None) << text.constData();
        EXPECT_EQ(read, c.message) << text.constData();
    }
}

// Blanks are trimmed around the kind letter as well, so " d " is still recognised as a cancel.
TEST(OrderMessage, FieldsAreReadWithoutTheBlanksAroundThem)
{
    OrderMessage read;
    ASSERT_EQ(readOrderMessage(" d , 600000 ,x,SH,A, 10.50 ,100, 7 ", read), OrderMessageFault::None);
    EXPECT_EQ(read.kind, OrderKind::Cancel);
    EXPECT_EQ(read.code, "600000");
    EXPECT_EQ(read.price, "10.50");
    EXPECT_EQ(read.contract, "7");
}

TEST(OrderMessage, RefusesOtherKindsAndWrongFieldCounts)
{
    // The first field must be exactly one known letter: an empty text and "rc" fail there, before
    // any fields are counted. "r" alone has a known kind and fails on the count. Seven fields suit
    // a buy but not a cancel, and eight the other way round.
    const std::pair<const char*, OrderMessageFault> cases[] = {
        {"", OrderMessageFault::UnknownKind},
        {"x,600000,,SH,A,10,100", OrderMessageFault::UnknownKind},
        {"rc,600000,,SH,A,10,100", OrderMessageFault::UnknownKind},
        {"r", OrderMessageFault::WrongFieldCount},
        {"r,600000,,SH,A,10", OrderMessageFault::WrongFieldCount},
        {"r,600000,,SH,A,10,100,5", OrderMessageFault::WrongFieldCount},
        {"d,600000,,SH,A,10,100", OrderMessageFault::WrongFieldCount},
        {"d,600000,,SH,A,10,100,5,6", OrderMessageFault::WrongFieldCount},
    };
    for (const auto& [text, fault] : cases) {
        OrderMessage read;
        // A marker set beforehand shows that a refused message leaves the code in the caller's
        // object as it was.
        read.code = "kept";
        EXPECT_EQ(readOrderMessage(text, read), fault) << text;
        EXPECT_EQ(read.code, "kept") << text;
    }
    OrderMessage read;
    // A caller may therefore use the kind after a wrong field count, although the other fields
    // have not been read.
    ASSERT_EQ(readOrderMessage("d,1", read), OrderMessageFault::WrongFieldCount);
    EXPECT_EQ(read.kind, OrderKind::Cancel) << "the kind is known before the fields are counted";
}

} // namespace
} // namespace morlix::test
