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
        Mils tick;
    } cases[] = {{"600000", 2, 10}, {"000001", 2, 10}, {"300001", 2, 10}, {"580001", 3, 1}, {"031001", 3, 1}};
    for (const auto& c : cases) {
        const int kind = ClassifyCode(QByteArrayView(c.code));
        EXPECT_EQ(priceDecimals(kind), c.decimals) << c.code;
        EXPECT_EQ(priceTick(kind), c.tick) << c.code;
        EXPECT_EQ(kindOfLetter(kindLetterOf(kind)), kind) << c.code;
    }
    EXPECT_EQ(kindOfLetter('Z'), StockKind::Warrant);
    EXPECT_EQ(kindOfLetter('x'), StockKind::Unclassified);
    EXPECT_EQ(kindOfLetter(0), StockKind::Unclassified);
}

TEST(PriceRules, PriceTextReadsBack)
{
    const struct
    {
        Mils price;
        int decimals;
        const char* text;
    } cases[] = {
        {12300, 2, "12.30"},         {1234, 3, "1.234"}, {1, 3, "0.001"}, {10, 2, "0.01"},
        {1235, 2, "1.24"}, // half up to the cent
        {999999990, 2, "999999.99"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(priceText(c.price, c.decimals), QByteArray(c.text)) << c.price;
        EXPECT_EQ(parsePrice(priceText(c.price, c.decimals)),
                  c.decimals == 3 ? c.price : (c.price + 5) / 10 * 10)
            << c.price;
    }
    EXPECT_EQ(priceText(-12300, 2), QByteArray("-12.30"));
}

TEST(PriceRules, ParsePriceRefusesWhatIsNoPositivePrice)
{
    const std::pair<const char*, Mils> cases[] = {
        {" 10.5 ", 10500}, {".5", 500}, {"7", 7000}, {"1.2340", 1234}, {"1.", 1000},
        {"", -1},          {".", -1},   {"0", -1},   {"0.000", -1},    {"1.2345", -1},
        {"-1", -1},        {"1e3", -1}, {"1,5", -1}, {"1234567", -1},  {"12.3.4", -1},
    };
    for (const auto& [text, mils] : cases)
        EXPECT_EQ(parsePrice(text), mils) << text;
}

} // namespace
} // namespace morlix::test
