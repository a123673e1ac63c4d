/*
 * Takes code list entries out and back: writeCodeList builds the served list, ParseCodeList pulls
 * the entry texts out of it, and readCodeListEntry turns a text into code, name and initials. An
 * entry text is laid out by position: six digits, three blanks, a GBK name padded to eight bytes,
 * then the initials. Name lengths therefore count in bytes, not characters.
 */
#include "protocol/CodeList.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

CodeListEntry entry(const char* code, QStringView name, const char* initials)
{
    return {code, toGbk(name), initials};
}

// Results are compared with the entries index by index, and the codes stand out of numeric order,
// so a list that got sorted on the way would fail here.
TEST(CodeListFormat, EntriesComeBackThroughTheServedList)
{
    const QList<CodeListEntry> entries{
        entry("600000", u"浦发银行", "PFYH"), // the name fills its eight bytes
        entry("000002", u"万科A", "WKA"),     // a short name is padded
        entry("580001", u"宝钢JTP1", "BGJTP1"),
        entry("000001", u"", ""),
    };
    const Result<QList<QByteArray>> texts = ParseCodeList(writeCodeList(entries));
    ASSERT_TRUE(texts.ok()) << texts.error().toStdString();
    ASSERT_EQ(texts->size(), entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*texts)[i], codeListEntryText(entries[i]));
        const std::optional<CodeListEntry> read = readCodeListEntry((*texts)[i]);
        ASSERT_TRUE(read.has_value()) << i;
        EXPECT_EQ(read->code, entries[i].code);
        EXPECT_EQ(read->name, entries[i].name);
        EXPECT_EQ(read->initials, entries[i].initials);
    }
}

// In GBK "ST中国高科" takes 2 + 8 = 10 bytes and loses its last character to fit in eight. "N中国高科"
// takes nine, and cutting at byte eight would split 科, so the name ends after seven bytes and is
// padded.
TEST(CodeListFormat, TextsThatWouldBreakTheListAreCutOrLeftOut)
{
    const struct
    {
        const char* name;
        CodeListEntry entry;
        CodeListEntry read;
    } cases[] = {
        {"a long name is cut to whole characters", entry("600001", u"ST中国高科", "STZGGK"),
         entry("600001", u"ST中国高", "STZGGK")},
        {"a character that does not fit is left out", entry("600002", u"N中国高科", "NZGGK"),
         entry("600002", u"N中国高", "NZGGK")},
        {"quotes and line breaks are dropped", {"600003", "A'B\r\nC", "A'B"}, {"600003", "ABC", "AB"}},
    };
    for (const auto& c : cases) {
        const QByteArray text = codeListEntryText(c.entry);
        const QByteArray list = writeCodeList({c.entry});
        // The entry text is GBK but the list is checked as UTF-8, hence the conversion before the
        // search.
        EXPECT_TRUE(list.contains("text:'" + fromGbk(text).toUtf8() + "',value:'" + c.read.code + "'}"))
            << c.name;
        const std::optional<CodeListEntry> read = readCodeListEntry(text);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(read->name, c.read.name) << c.name;
        EXPECT_EQ(read->initials, c.read.initials) << c.name;
    }
}

TEST(CodeListFormat, EntryTextsShorterThanCodeBlanksAndNameAreRefused)
{
    const QByteArray whole = "600000   PFYH    PFYH";
    ASSERT_TRUE(readCodeListEntry(whole).has_value());
    EXPECT_TRUE(readCodeListEntry(whole.left(codeListInitialsOffset)).has_value());
    // The initials start at byte 6 + 3 + 8 = 17, so 17 bytes are enough for an entry without
    // initials and 16 are not.
    for (qsizetype size = 0; size < codeListInitialsOffset; ++size)
        EXPECT_FALSE(readCodeListEntry(whole.left(size)).has_value()) << size;
    for (const char* damaged : {"60000A   PFYH    PFYH", "600000  XPFYH    PFYH", "6000000  PFYH    PFYH"})
        EXPECT_FALSE(readCodeListEntry(damaged).has_value()) << damaged;
}

} // namespace
} // namespace morlix::test
