/*
 * Converts prices between whole thousandths and decimal text, and formats money amounts held as
 * doubles. Whole numbers keep the price round trip exact.
 */
#include "protocol/PriceText.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(PriceText, WrittenTextsReadBackAsTheSameThousandths)
{
    const struct
    {
        qint64 thousandths;
        int decimals;
        QByteArray text;
    } cases[] = {
        {10'500, 2, "10.50"}, {123, 3, "0.123"}, {-20, 2, "-0.02"},     {0, 2, "0.00"},
        {0, 3, "0.000"},      {1, 3, "0.001"},   {-1'234, 3, "-1.234"}, {999'999'990, 2, "999999.99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priceText(c.thousandths, c.decimals), c.text);
        EXPECT_EQ(readPriceText(c.text), c.thousandths) << c.text.constData();
    }
}

TEST(PriceText, TwoPlacesRoundAThousandthHalfAwayFromZero)
{
    EXPECT_EQ(priceText(12'345, 2), "12.35");
    EXPECT_EQ(priceText(12'344, 2), "12.34");
    EXPECT_EQ(priceText(-12'345, 2), "-12.35");
}

TEST(PriceText, ReadsOnlyDecimalTextsOfAtMostThreePlaces)
{
    EXPECT_EQ(readPriceText("12"), 12'000);
    EXPECT_EQ(readPriceText("12.3"), 12'300);
    // The sixteen-digit text is refused even though its value in thousandths, about 1.2 times 10
    // to the 18th, would still fit in a qint64.
    for (const char* text : {"", "-", ".5", "12.", "1.2345", "1,5", " 1.00", "1.00 ", "+1.00", "1e3", "--1",
                             "1.-5", "1234567890123456"})
        EXPECT_FALSE(readPriceText(text).has_value()) << text;
}

TEST(AmountText, TwoPlacesWithoutANegativeZero)
{
    EXPECT_EQ(amountText(12.3), "12.30");
    EXPECT_EQ(amountText(-12.346), "-12.35");
    // The amount rounds to zero, and the minus sign has to go with it.
    EXPECT_EQ(amountText(-0.001), "0.00");
    EXPECT_EQ(amountText(1234567.891), "1234567.89");
}

} // namespace
} // namespace morlix::test
