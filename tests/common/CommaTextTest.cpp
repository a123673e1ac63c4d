/*
 * Checks splitCommaText and joinCommaText against tables of texts and item lists. The first test
 * fixes how a text is read, badly quoted ones included. The second fixes the exact text that
 * joining writes and splits it again, so the two functions have to agree on quoting.
 */
#include "common/CommaText.h"

#include <gtest/gtest.h>

namespace morlix {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items) {
        result.append(u(item));
    }
    return result;
}

TEST(CommaTextTest, Splits)
{
    struct Case
    {
        const char* text;
        QStringList items;
    };
    // An empty text has no items, a lone comma has two empty ones. A quote counts only at the
    // start of an item: "ab"cd reads as abcd, while a"b" keeps its quotes. An unclosed quote runs
    // to the end, commas included.
    const Case cases[] = {
        {"", {}},
        {"a", list({"a"})},
        {"a,b,c", list({"a", "b", "c"})},
        {"a,,b", list({"a", "", "b"})},
        {"a,", list({"a", ""})},
        {",a", list({"", "a"})},
        {",", list({"", ""})},
        {"\"a,b\",c", list({"a,b", "c"})},
        {"\"say \"\"hi\"\"\",x", list({"say \"hi\"", "x"})},
        {"\"\"", list({""})},
        {"\"open,rest", list({"open,rest"})},
        {"\"ab\"cd,e", list({"abcd", "e"})},
        {"a\"b\",c", list({"a\"b\"", "c"})},
        {"S ST,\xe3\x80\x80\xe5\x80\xbc", list({"S ST", "　值"})}, // blanks are not separators
        {" a , b ", list({" a ", " b "})},
        {"600000,浦发银行,1000,8.50", list({"600000", "浦发银行", "1000", "8.50"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitCommaText(u(c.text)), c.items);
    }
}

TEST(CommaTextTest, JoinsAndReadsBack)
{
    struct Case
    {
        QStringList items;
        const char* text;
    };
    // One empty item needs a pair of quotes, because an empty text would read back as no items.
    const Case cases[] = {
        {{}, ""},
        {list({""}), "\"\""},
        {list({"", ""}), ","},
        {list({"a", "b"}), "a,b"},
        {list({"a,b", "c"}), "\"a,b\",c"},
        {list({"say \"hi\""}), "\"say \"\"hi\"\"\""},
        {list({"two words", "\"", "tab\there"}), "\"two words\",\"\"\"\",\"tab\there\""},
        {list({"浦发银行", "1,000"}), "浦发银行,\"1,000\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(joinCommaText(c.items), u(c.text));
        EXPECT_EQ(splitCommaText(joinCommaText(c.items)), c.items);
    }
}

} // namespace
} // namespace morlix
