/*
 * Checks how TStockSearch finds entries by any part of the code, the GBK name or the initials.
 * setItems installs a directory, Search runs a query over it, and Results holds the matches, cut
 * to a fixed length and in directory order. The entries are built in the layout of the code list,
 * so offsets in the tests match it. The last test replaces the directory from a second thread
 * while searches run.
 */
#include "marketdata/StockSearchUnit.h"

#include "common/GbkCodec.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace morlix::test {
namespace {

// An entry as the code list gives it: code, three blanks, the name padded to 8 bytes, the initials.
QByteArray entry(const char* code, const char16_t* name, const char* initials)
{
    QByteArray gbkName = toGbk(QStringView(name));
    // Padding makes code, blanks and name 6 + 3 + 8 = 17 bytes, so the initials start right after
    // the part a result keeps. Four Chinese characters fill the 8 bytes exactly, while "50ETF"
    // gets three blanks. A name must not need more than 8.
    gbkName.append(QByteArray(8 - gbkName.size(), ' '));
    return QByteArray(code) + "   " + gbkName + initials;
}

QList<QByteArray> directory()
{
    return {entry("600000", u"浦发银行", "PFYH"), entry("000001", u"平安银行", "PAYH"),
            entry("600036", u"招商银行", "ZSYH"), entry("300001", u"特锐德", "TRD"),
            entry("510050", u"50ETF", "50ETF")};
}

struct SearchCase
{
    const char* name;
    const char* query;
    std::vector<const char*> codes; // codes of the expected results, in order
};

class StockSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(StockSearch, FindsEntriesInDirectoryOrder)
{
    const SearchCase& c = GetParam();
    // The argument caps the number of results; five entries never reach it here.
    TStockSearch search(20);
    search.setItems(directory());
    search.Search(c.query);
    QList<QByteArray> codes;
    for (const QByteArray& result : search.Results()) {
        EXPECT_LE(result.size(), TStockSearch::ResultBytes);
        // Only the six bytes of the code are compared, but as a list, so a wrong order fails as
        // well.
        codes.append(result.left(6));
    }
    QList<QByteArray> expected;
    for (const char* code : c.codes)
        expected.append(code);
    EXPECT_EQ(codes, expected);
}

// Case does not matter for initials. "50" occurs in the code, name and initials of 510050, which
// is still listed once. Name queries are given as raw GBK bytes, and an empty query finds nothing
// instead of everything.
INSTANTIATE_TEST_SUITE_P(
    Queries, StockSearch,
    ::testing::Values(SearchCase{"initials", "PFYH", {"600000"}},
                      SearchCase{"lowerCaseInitials", "pfyh", {"600000"}},
                      SearchCase{"partOfCode", "60", {"600000", "600036"}},
                      SearchCase{"initialsOfSeveral", "yh", {"600000", "000001", "600036"}},
                      SearchCase{"codeInsideInitials", "50", {"510050"}},
                      SearchCase{"nameBytes", "\xD2\xF8\xD0\xD0", {"600000", "000001", "600036"}}, // 银行
                      SearchCase{"empty", "", {}}, SearchCase{"nothing", "QQQ", {}},
                      // The end of one entry and the start of the next never make a match.
                      SearchCase{"acrossEntries", "PFYH000001", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StockSearchRules, ResultsAreCutToSeventeenBytes)
{
    TStockSearch search(20);
    search.setItems(directory());
    search.Search("PFYH");
    ASSERT_EQ(search.Results().size(), 1);
    // The query matched the initials, which lie behind the cut, so the search covers the whole
    // entry although the result ends before them.
    EXPECT_EQ(search.Results().front(), entry("600000", u"浦发银行", ""));
    EXPECT_EQ(search.LastQuery(), "PFYH");
}

TEST(StockSearchRules, StopsAtMaxResultsInDirectoryOrder)
{
    QList<QByteArray> entries;
    for (int i = 0; i < 30; ++i)
        entries.append(QByteArray::number(600000 + i) + "   NAME" + QByteArray::number(i));
    // The odd entry sits among the first twenty but does not contain "60". It must use up no
    // place, so the results run on to 600019.
    entries.insert(5, "000005   OTHER");
    TStockSearch search(20);
    search.setItems(entries);
    search.Search("60");
    ASSERT_EQ(search.Results().size(), 20);
    EXPECT_EQ(search.Results().front(), "600000   NAME0");
    EXPECT_EQ(search.Results().back(), "600019   NAME19");
    EXPECT_FALSE(search.Results().contains("000005   OTHER"));
}

TEST(StockSearchRules, SameQueryOverNewEntriesSearchesAgain)
{
    TStockSearch search(20);
    // A search before any directory is installed is allowed and finds nothing.
    search.Search("PFYH");
    EXPECT_TRUE(search.Results().isEmpty());
    search.setItems(directory());
    // The query is the same as before apart from case, so a search skipped because the query had
    // not changed would leave the old, empty result.
    search.Search("pfyh");
    EXPECT_EQ(search.Results().size(), 1);
    search.setItems({});
    search.Search("PFYH");
    EXPECT_TRUE(search.Results().isEmpty());
}

TEST(StockSearchRules, NulBytesAreDroppedFromEntries)
{
    TStockSearch search(20);
    // The length of 11 is given because the text holds a NUL, at which a plain C string would end.
    search.setItems({QByteArray("600000\0   A", 11)});
    EXPECT_EQ(search.Items(), QList<QByteArray>{"600000   A"});
    // With the NUL gone, the last 0 and the first blank are neighbours, so this query matches
    // across the gap.
    search.Search("0 ");
    EXPECT_EQ(search.Results(), QList<QByteArray>{"600000   A"});
}

// A search running while another thread installs directories sees one of them whole.
TEST(StockSearchRules, ReplacementIsNeverSeenHalfDone)
{
    // Both directories stay below the cap of 20. "6" matches every entry of either, so 5 or 15
    // results are right and any other number means a mixture; "SMALL" finds 5 or none.
    QList<QByteArray> small, large;
    for (int i = 0; i < 5; ++i)
        small.append("60000" + QByteArray::number(i) + "   SMALL");
    for (int i = 0; i < 15; ++i)
        large.append("6001" + QByteArray::number(10 + i) + "   LARGE");
    TStockSearch search(20);
    search.setItems(small);
    std::atomic<bool> stop = false;
    std::thread installer([&] {
        for (int i = 0; !stop; ++i)
            search.setItems(i % 2 ? small : large);
    });
    for (int i = 0; i < 2000; ++i) {
        search.Search(i % 2 ? "SMALL" : "6");
        const QList<QByteArray>& results = search.Results();
        if (i % 2) {
            ASSERT_TRUE(results.isEmpty() || results.size() == 5) << results.size();
        } else {
            ASSERT_TRUE(results.size() == 5 || results.size() == 15) << results.size();
            // The count alone could hide a mixture, so every result must also come from the same
            // directory as the first.
            const bool allSmall = results.front().endsWith("SMALL");
            for (const QByteArray& result : results)
                ASSERT_EQ(result.endsWith("SMALL"), allSmall);
        }
    }
    // The installer loops until this is set, so it has to come before join() or the test would
    // never end.
    stop = true;
    installer.join();
}

} // namespace
} // namespace morlix::test
