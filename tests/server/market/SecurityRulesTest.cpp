/*
 * Pins down the market's price arithmetic and the built-in list of securities. Prices are whole
 * Mils, thousandths of the currency unit, so 10'000 stands for 10.00. The kind letter, the GBK
 * name and the previous close together decide the day's limits, while price texts are written from
 * Mils and read back with -1 for refused input. The listed securities must then agree with the
 * same kind, tick and GBK rules.
 */
#include "market/SecurityRules.h"
#include "market/SecurityCatalog.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

#include <QSet>

namespace morlix::server {
namespace {

// The expected upper and lower are compared only when limited is true, so the unlimited cases
// leave them at 0.
struct LimitCase
{
    const char* name;
    const char16_t* security;
    char kind;
    Mils prevClose;
    bool limited;
    Mils upper;
    Mils lower;
};

class LimitPrices : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(LimitPrices, RoundHalfUpToTheCent)
{
    const LimitCase& c = GetParam();
    // The name matters as much as the kind: from 10'000 a plain 'A' security may move 10%, to
    // 11'000 and 9'000, an ST or *ST one 5%, and one whose name starts with N has no limit.
    const PriceLimits limits = limitPricesOf(c.kind, toGbk(c.security), c.prevClose);
    EXPECT_EQ(limits.limited, c.limited);
    if (c.limited) {
        EXPECT_EQ(limits.upper, c.upper);
        EXPECT_EQ(limits.lower, c.lower);
    }
}

// From 3'330 the raw 10% limits are 3'663 and 2'997; rounded to whole cents of ten Mils they
// become 3'660 and 3'000.
INSTANTIATE_TEST_SUITE_P(Cases, LimitPrices,
                         ::testing::Values(LimitCase{"plain", u"浦发银行", 'A', 10'000, true, 11'000, 9'000},
                                           LimitCase{"st", u"ST华东", 'A', 10'000, true, 10'500, 9'500},
                                           LimitCase{"starSt", u"*ST华东", 'A', 10'000, true, 10'500, 9'500},
                                           LimitCase{"roundsHalfUp", u"华东科技", 'A', 3'330, true, 3'660,
                                                     3'000},
                                           LimitCase{"newlyListed", u"N华东", 'A', 10'000, false, 0, 0},
                                           LimitCase{"warrant", u"华东认购", 'Z', 1'234, false, 0, 0},
                                           LimitCase{"noPrevClose", u"华东科技", 'A', 0, false, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PriceTexts, WriteAndReadBack)
{
    EXPECT_EQ(priceText(10'500, 2), "10.50");
    EXPECT_EQ(priceText(123, 3), "0.123");
    EXPECT_EQ(priceText(-20, 2), "-0.02");
    EXPECT_EQ(parsePrice("10.5"), 10'500);
    EXPECT_EQ(parsePrice("0.123"), 123);
    EXPECT_EQ(parsePrice("12"), 12'000);
    EXPECT_EQ(parsePrice("1.2340"), 1'234);
    // One Mil is the smallest step, so a fourth decimal passes only as a zero; 1.2345 is refused,
    // not rounded.
    EXPECT_EQ(parsePrice("1.2345"), -1);
    EXPECT_EQ(parsePrice("0"), -1);
    EXPECT_EQ(parsePrice("-1"), -1);
    EXPECT_EQ(parsePrice("abc"), -1);
    EXPECT_EQ(parsePrice(""), -1);
}

TEST(ListedSecurities, EveryCodeClassifiedAndNamed)
{
    const QList<ListedSecurity> list = listedSecurities();
    EXPECT_GE(list.size(), 200);
    QSet<QByteArray> codes;
    QSet<QString> names;
    QSet<char> kinds;
    bool st = false, starSt = false, newlyListed = false;
    for (const ListedSecurity& s : list) {
        const char kind = kindLetterOfCode(s.code);
        EXPECT_NE(kind, 0) << s.code.constData();
        kinds.insert(kind);
        // Both look-ups must come before the inserts, or each entry would be found as its own
        // duplicate.
        EXPECT_TRUE(!codes.contains(s.code)) << s.code.constData();
        EXPECT_TRUE(!names.contains(s.name)) << s.name.toStdString();
        codes.insert(s.code);
        names.insert(s.name);
        // Eight GBK bytes hold four Chinese characters; *ST华东 takes 3 + 4 = 7.
        EXPECT_LE(toGbk(s.name).size(), 8) << s.name.toStdString();
        EXPECT_GT(s.prevClose, 0);
        EXPECT_EQ(s.prevClose % tickOf(kind), 0);
        EXPECT_FALSE(s.pinyin.isEmpty());
        EXPECT_EQ(s.pinyin, s.pinyin.toUpper());
        if (kind == 'I') {
            EXPECT_TRUE(s.code.startsWith("399"));
        }
        if (kind == 'E' && !isShanghaiCode(QByteArrayView(s.code))) {
            EXPECT_TRUE(s.code.startsWith("1599"));
        }
        st = st || s.name.startsWith(QStringLiteral("ST"));
        starSt = starSt || s.name.startsWith(QStringLiteral("*ST"));
        newlyListed = newlyListed || s.name.startsWith(QLatin1Char('N'));
    }
    EXPECT_EQ(kinds, (QSet<char>{'A', 'B', 'C', 'E', 'F', 'I', 'Z'}));
    EXPECT_TRUE(st && starSt && newlyListed);
}

TEST(ListedSecurities, KnownInitials)
{
    for (const ListedSecurity& s : listedSecurities()) {
        if (s.code == "600000") {
            EXPECT_EQ(s.name, QStringLiteral("浦发银行"));
            EXPECT_EQ(s.pinyin, "PFYH");
        }
        // Generated names carry one initial per double-byte character (and the Latin letters as they are).
        qsizetype letters = 0;
        // The condition before the question mark is the whole || expression. The star is not
        // counted, so *ST华东 needs four initials.
        for (QChar c : s.name)
            letters += c.unicode() >= 0x4e00 || c.isLetterOrNumber() ? 1 : 0;
        EXPECT_EQ(s.pinyin.size(), letters) << s.name.toStdString();
    }
}

} // namespace
} // namespace morlix::server
