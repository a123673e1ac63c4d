/*
 * Covers the encoding of form bodies on the client side and their parsing on the server side. Text
 * fields are turned into GBK bytes first and then percent-encoded, and parsing hands those bytes
 * back without interpreting them as text. Fields keep their order and may repeat; looking up a
 * name gives the first match, or nothing when the name is absent. The round trips at the end tie
 * both sides together.
 */
#include "protocol/FormFields.h"
#include "common/GbkCodec.h"

#include <gtest/gtest.h>

#include <optional>

namespace morlix::test {
namespace {

TEST(FormEncoding, EveryByteOutsideTheSafeSetIsEscaped)
{
    EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
    // A blank is written as %20 and a plus as %2B, so an encoded body holds no bare plus that the
    // parser could take for a blank.
    EXPECT_EQ(percentEncode(" +&=%/?\x7f\xff"), "%20%2B%26%3D%25%2F%3F%7F%FF");
    EXPECT_EQ(
        FormFields({{QStringLiteral("a&x=1"), QStringLiteral("中文")}, {QStringLiteral("b"), {}}}).encode(),
        "a%26x%3D1=%D6%D0%CE%C4&b=");
    EXPECT_EQ(FormFields().encode(), "");
}

// The body is split at & and = before escapes are decoded. That is why %26 can sit inside a value,
// and why the % at the end of "100%" does not reach into the next field. A field without = has an
// empty value, which differs from an absent field.
TEST(FormFieldsTest, DecodesEscapesAndKeepsRawBytes)
{
    const QByteArray rawName = toGbk(u"浦发银行");
    const struct
    {
        const char* name;
        QByteArray body;
        QByteArray field;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"plain", "a=1&b=2", "b", QByteArray("2")},
        {"escaped GBK", "msg=%C6%D6%B7%A2", "msg", toGbk(u"浦发")},
        {"raw GBK", "msg=" + rawName + ",SH", "msg", rawName + ",SH"},
        {"plus is a blank", "n=a+b", "n", QByteArray("a b")},
        {"escaped ampersand stays in the value", "n=a%26b&m=1", "n", QByteArray("a&b")},
        {"broken escape kept", "n=100%&m=%G1", "n", QByteArray("100%")},
        {"first of two wins", "n=1&n=2", "n", QByteArray("1")},
        {"field without value", "flag&n=1", "flag", QByteArray()},
        {"absent field", "n=1", "m", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormFields::parse(c.body).value(c.field), c.expected) << c.name;
}

// A percent sign without two hex digits behind it is copied and reading goes on with the next
// character: in "%%41" the first % stays and %41 becomes A. A plus that comes out of %2B is not
// turned into a blank afterwards.
TEST(FormFieldsTest, EscapesReadEitherCaseAndAnEscapeCutShortStaysAsItIs)
{
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"%c6%D6", "\xC6\xD6"}, {"%4", "%4"}, {"%", "%"}, {"a%41", "aA"}, {"%%41", "%A"}, {"%2B+", "+ "},
    };
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(percentDecode(text), decoded) << text.constData();
}

// Empty stretches between separators do not count, so "a=1&&b=2&" has two fields and a body of
// nothing but & has none. "a=1&b=2&c" has three, since a name without = counts too.
TEST(FormFieldLimit, CountsNonEmptyFields)
{
    EXPECT_TRUE(FormFields::withinLimit("", 0));
    EXPECT_TRUE(FormFields::withinLimit("a=1&&b=2&", 2));
    EXPECT_FALSE(FormFields::withinLimit("a=1&b=2&c", 2));
    EXPECT_TRUE(FormFields::withinLimit(QByteArray(100000, '&'), 0));
}

QByteArray everyByte()
{
    QByteArray bytes;
    // The loop variable is an int because a char could not reach 256 to end the loop. The result
    // includes the zero byte, so neither side may treat it as the end of the text.
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

// What the client writes, the server reads back field for field.
TEST(FormFieldsRoundTrip, WhatIsEncodedParsesBackUnchanged)
{
    const struct
    {
        const char* name;
        FormFields fields;
    } cases[] = {
        {"none", {}},
        {"every byte value as a name and as a value", {{everyByte(), everyByte()}}},
        {"separators", {{QByteArray("a&b=c"), QByteArray("x=y&z")}, {QByteArray("="), QByteArray("&")}}},
        {"plus, percent and escapes",
         {{QByteArray("+"), QByteArray("1+1%")}, {QByteArray("%41"), QByteArray("%%")}}},
        {"blanks", {{QByteArray(" "), QByteArray("  a b  ")}}},
        {"empty name and value", {{QByteArray(), QByteArray()}, {QByteArray("b"), QByteArray()}}},
        {"GBK text",
         {{QStringLiteral("msg"), QStringLiteral("r,600000,浦发银行,SH,A,10.50,300")},
          {QStringLiteral("username"), QStringLiteral("张三&李四")}}},
        {"a name twice keeps both in order",
         {{QByteArray("n"), QByteArray("1")}, {QByteArray("n"), QByteArray("2")}}},
    };
    for (const auto& c : cases) {
        const QByteArray body = c.fields.encode();
        EXPECT_FALSE(body.contains('+')) << c.name;
        EXPECT_EQ(FormFields::parse(body), c.fields) << c.name << ": " << body.constData();
        // The limit must not refuse what the client itself wrote. A field with empty name and
        // value is sent as "=", which is not empty and so still counts as a field.
        EXPECT_TRUE(FormFields::withinLimit(body, c.fields.size())) << c.name;
    }
}

TEST(FormFieldsRoundTrip, EveryByteSurvivesPercentEncoding)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, static_cast<char>(b));
        EXPECT_EQ(percentDecode(percentEncode(one)), one) << b;
    }
}

} // namespace
} // namespace morlix::test
