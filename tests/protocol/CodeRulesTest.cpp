/*
 * Checks how a six-character code is classified by its leading characters, and which kind letter,
 * market and quote code follow from it. Each function is called with both a byte view and a
 * QString, because the two forms must agree. Codes that fit no rule get kind 9 and an empty
 * letter, yet still receive a market and a quote code.
 */
#include "protocol/CodeRules.h"

#include <QString>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

struct CodeCase
{
    const char* code;
    int kind;
    const char* letter;
    const char* market;
    const char* quoteCode;
};

class CodeRules : public ::testing::TestWithParam<CodeCase>
{
};

TEST_P(CodeRules, KindLetterMarketAndQuoteCode)
{
    const CodeCase& c = GetParam();
    const QByteArrayView bytes(c.code);
    const QString text = QString::fromLatin1(c.code);
    EXPECT_EQ(ClassifyCode(bytes), c.kind);
    EXPECT_EQ(ClassifyCode(text), c.kind);
    EXPECT_EQ(StockKindLetter(bytes), c.letter);
    EXPECT_EQ(StockKindLetter(text), c.letter);
    EXPECT_EQ(MarketOfCode(bytes), c.market);
    EXPECT_EQ(MarketOfCode(text), c.market);
    EXPECT_EQ(QuoteCode(bytes), c.quoteCode);
    EXPECT_EQ(QuoteCode(text), c.quoteCode);
}

// The quote code is one market digit, 1 for SH and 0 for SZ, put before the code whatever its
// length: 600000 becomes 1600000, and the empty code becomes just 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, CodeRules,
    ::testing::Values(
        CodeCase{"600000", 0, "A", "SH", "1600000"}, CodeCase{"900901", 1, "B", "SH", "1900901"},
        CodeCase{"000001", 0, "A", "SZ", "0000001"}, CodeCase{"200021", 1, "B", "SZ", "0200021"},
        CodeCase{"030005", 2, "Z", "SZ", "0030005"}, CodeCase{"399001", 3, "I", "SZ", "0399001"},
        CodeCase{"184688", 4, "F", "SZ", "0184688"}, CodeCase{"300001", 8, "C", "SZ", "0300001"},
        CodeCase{"580001", 2, "Z", "SH", "1580001"}, CodeCase{"500001", 4, "F", "SH", "1500001"},
        CodeCase{"510050", 5, "E", "SH", "1510050"}, CodeCase{"159901", 5, "E", "SZ", "0159901"},
        // Near misses: the longer prefixes decide only when the shorter ones do not.
        CodeCase{"159801", 9, "", "SZ", "0159801"}, CodeCase{"301000", 9, "", "SZ", "0301000"},
        CodeCase{"520000", 9, "", "SH", "1520000"}, CodeCase{"700000", 9, "", "SH", "1700000"},
        // Not six characters: never classified, always Shenzhen.
        CodeCase{"60000", 9, "", "SZ", "060000"}, CodeCase{"6000001", 9, "", "SZ", "06000001"},
        CodeCase{"", 9, "", "SZ", "0"},
        // Leading digits that do not read as a number are not Shanghai.
        CodeCase{"6x0000", 0, "A", "SZ", "06x0000"}),
    [](const auto& param) {
        // Test names must be unique and may hold only letters, digits and underscores, so a code
        // added to the table must not repeat one or contain other signs.
        return param.param.code[0] ? "code" + std::string(param.param.code) : std::string("empty");
    });

TEST(CodeRules, KindLettersOfEveryKind)
{
    QByteArray letters;
    for (int kind = 0; kind <= 8; ++kind)
        letters.append(kindLetterOf(kind));
    // The letter's position is the kind: index 0 is A, index 2 is Z, index 8 is C. Reordering the
    // kinds breaks this string.
    EXPECT_EQ(letters, "ABZIFETNC");
    // Kind 9, the result for unclassified codes, has no letter and gives a zero character, as do
    // numbers outside the range.
    EXPECT_EQ(kindLetterOf(9), 0);
    EXPECT_EQ(kindLetterOf(-1), 0);
    EXPECT_EQ(kindLetterOf(10), 0);
}

// A wide character counts as one character, so these texts still have the length of a code. The
// first one gets its kind from the leading 6 alone, but its leading part is no number, so its
// market falls back to SZ.
TEST(CodeRules, WideCharactersNeverMatch)
{
    EXPECT_EQ(ClassifyCode(QStringView(u"6中0000")), 0);
    EXPECT_EQ(ClassifyCode(QStringView(u"中00000")), 9);
    EXPECT_EQ(MarketOfCode(QStringView(u"6中0000")), "SZ");
}

} // namespace
} // namespace morlix::test
