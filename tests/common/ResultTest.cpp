/*
 * Checks that a successful result gives its value through each way of reading it, and that reading
 * the value of a failure ends the process with the stored error in the output.
 */
#include "common/Result.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

Result<QString> failed()
{
    return Result<QString>::failure(QStringLiteral("no such file"));
}

TEST(Result, ValueOfASuccessIsReadInEveryForm)
{
    Result<QString> good(QStringLiteral("text"));
    EXPECT_EQ(good.value(), QStringLiteral("text"));
    EXPECT_EQ(*good, QStringLiteral("text"));
    EXPECT_EQ(good->size(), 4);
    // Comes last because it may move the text out of the result.
    EXPECT_EQ(std::move(good).value(), QStringLiteral("text"));
}

TEST(ResultDeathTest, ReadingTheValueOfAFailureStopsWithItsError)
{
    // In this style each death check runs in a freshly started copy of the test program rather
    // than in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const Result<QString> bad = failed();
    EXPECT_DEATH((void)bad.value(), "no such file");
    EXPECT_DEATH((void)*bad, "no such file");
    EXPECT_DEATH((void)bad->size(), "no such file");
    EXPECT_DEATH((void)failed().value(), "no such file");
}

} // namespace
} // namespace morlix::test
