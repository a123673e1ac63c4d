/*
 * Checks the number of decimals and the smallest price step of a stock kind, and the mapping from
 * a kind letter back to the kind.
 */
#include "protocol/PriceRules.h"
#include "protocol/CodeRules.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(PriceRules, WarrantsTradeInTenthsOfACent)
{
    const struct
    {
        const char* code;
        int decimals;
        // The step is in thousandths: 10 is 0.01 and 1 is 0.001.
        qint64 tick;
    } cases[] = {{"600000", 2, 10}, {"000001", 2, 10}, {"300001", 2, 10}, {"580001", 3, 1}, {"031001", 3, 1}};
    for (const auto& c : cases) {
        const int kind = ClassifyCode(QByteArrayView(c.code));
        EXPECT_EQ(priceDecimals(kind), c.decimals) << c.code;
        EXPECT_EQ(priceTick(kind), c.tick) << c.code;
        EXPECT_EQ(kindOfLetter(kindLetterOf(kind)), kind) << c.code;
    }
    EXPECT_EQ(kindOfLetter('Z'), StockKind::Warrant);
    EXPECT_EQ(kindOfLetter('x'), StockKind::Unclassified);
    // Zero is what kindLetterOf gives for an unclassified kind, so that case also maps back to
    // itself.
    EXPECT_EQ(kindOfLetter(0), StockKind::Unclassified);
}

} // namespace
} // namespace morlix::test
