/*
 * Steps a notice rotation through lists of "caption|address" lines and checks the notice shown
 * after each tick. The rotation keeps its position between ticks, while the list is passed in anew
 * each time.
 */
#include "mainwindow/NoticeRotation.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(NoticeRotation, LineWithoutBarKeepsTheShownNoticeForItsTick)
{
    const QStringList lines = {QStringLiteral("一|http://a/1"), QStringLiteral("no bar"),
                               QStringLiteral("三|http://a/3?x=|y")};
    NoticeRotation rotation;
    // The second tick lands on the line without a bar and keeps the first notice. The third splits
    // at the first bar only, so the address keeps its own "|y". The fourth wraps round to the
    // start.
    const QStringList expected[] = {
        {QStringLiteral("一"), QStringLiteral("http://a/1")},
        {QStringLiteral("一"), QStringLiteral("http://a/1")},
        {QStringLiteral("三"), QStringLiteral("http://a/3?x=|y")},
        {QStringLiteral("一"), QStringLiteral("http://a/1")},
    };
    for (const QStringList& shown : expected) {
        rotation.Tick(lines);
        EXPECT_EQ(rotation.Caption(), shown[0]);
        EXPECT_EQ(rotation.NoticeUrl(), shown[1]);
    }
}

TEST(NoticeRotation, EmptyListChangesNothingAndShrinkingListRestarts)
{
    NoticeRotation rotation;
    EXPECT_FALSE(rotation.Tick({}));
    EXPECT_EQ(rotation.NoticeIndex(), 0);
    EXPECT_TRUE(rotation.Caption().isEmpty());

    const QStringList three = {QStringLiteral("a|1"), QStringLiteral("b|2"), QStringLiteral("c|3")};
    rotation.Tick(three);
    rotation.Tick(three);
    EXPECT_EQ(rotation.NoticeIndex(), 2);
    EXPECT_TRUE(rotation.Tick({QStringLiteral("x|9")}));
    EXPECT_EQ(rotation.Caption(), QStringLiteral("x"));
    EXPECT_EQ(rotation.NoticeIndex(), 1);
}

} // namespace
} // namespace morlix::test
