/*
 * Checks the texts built for an order: the message sent to the service, the buyable quantity, the
 * confirmation lines and the price limits. Several of them depend on the stock code, since a
 * warrant has its own class, fee and number of decimals. The functions take plain values and share
 * no state, so each test stands alone.
 */
#include "trading/OrderMessage.h"
#include "trading/OrderFigures.h"

#include "common/Formats.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The value is rounded to fifteen significant digits before zeros are dropped. That hides the
// binary error of 0.1 + 0.2, which would otherwise show as 0.30000000000000004.
TEST(ShortestDecimal, DropsTrailingZerosAndKeepsFifteenDigits)
{
    const std::pair<double, const char*> cases[] = {
        {10.0, "10"},
        {10.5, "10.5"},
        {0.123, "0.123"},
        {1000, "1000"},
        {0.1 + 0.2, "0.3"},
        {89980.0, "89980"},
        {12.345678901234567, "12.3456789012346"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ShortestDecimal(value), QString::fromLatin1(text)) << value;
}

// The fields are kind, code, name, market, class, price and quantity. Price and quantity are
// passed as text and appear unchanged, so "1.000" keeps its zeros.
TEST(BuildOrderMessage, SevenFieldsWithMarketAndClassFromTheCode)
{
    EXPECT_EQ(BuildOrderMessage(OrderKindBuy, s("600000"), s("浦发银行"), s("10.5"), s("1000")),
              s("r,600000,浦发银行,SH,A,10.5,1000"));
    EXPECT_EQ(BuildOrderMessage(OrderKindSell, s("000001"), s("平安银行"), s("9"), s("150")),
              s("c,000001,平安银行,SZ,A,9,150"));
    // Warrants on either market carry class Z and their third decimal.
    EXPECT_EQ(BuildOrderMessage(OrderKindBuy, s("580001"), s("某认购"), ShortestDecimal(0.123), s("1000")),
              s("r,580001,某认购,SH,Z,0.123,1000"));
    // A cancel is the same seven fields with one more appended by the caller, the number of the
    // order to cancel.
    EXPECT_EQ(BuildOrderMessage(OrderKindCancel, s("031001"), s("某认沽"), s("1.000"), s("100")) + s(",88"),
              s("d,031001,某认沽,SZ,Z,1.000,100,88"));
}

// The funds are divided by the price with the fee added, then cut down to whole lots of 100. The
// exact case, 10020 at 10.0, must give 1000 and not lose a lot to floating-point rounding. Funds
// or a price of zero show "0股", while negative funds or too little for one lot show a bare "0".
TEST(BuyableQuantityText, WholeLotsThatTheFundsPayForFeeIncluded)
{
    struct Case
    {
        const char* funds;
        double price;
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        // 10000 / (10.5 × 1.002) = 950.5: 900; with no fee it would be 952.
        {"10000", 10.5, "600000", "900"},
        // 10000 / (10 × 1.002) = 998: one lot less than the fee-free 1000.
        {"10000", 10.0, "600000", "900"},
        {"10020", 10.0, "600000", "1000"}, // exactly 1000 × 10 × 1.002
        {"10019.99", 10.0, "600000", "900"},
        // A warrant's fee is 0.0015: 1001.50 buys 1000 at 1.000.
        {"1001.5", 1.0, "580001", "1000"},
        // The case seen refused by the service: 76,900 shown without the fee cost 808,294.
        {"806982.74", 10.49, "600000", "76700"},
        {"99.99", 1.0, "600000", "0"},
        {"10000", 0.0, "600000", "0股"},
        {"0", 10.5, "600000", "0股"},
        {"-5", 10.5, "600000", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuyableQuantityText(readDouble(s(c.funds)), c.price, s(c.code)), s(c.shown))
            << c.funds << " at " << c.price;
}

TEST(BuyAmountTaken, TheAmountAndTheFee)
{
    // 1000 × 10.00 × 1.002 = 10020.00; a warrant's fee is 0.0015: 1000 × 1.000 × 1.0015 = 1001.50.
    EXPECT_DOUBLE_EQ(BuyAmountTaken(s("600000"), 1000, 10.0), 10020.0);
    EXPECT_DOUBLE_EQ(BuyAmountTaken(s("580001"), 1000, 1.0), 1001.5);
    // 100 × 12.34 × 1.002 = 1236.468. The small tolerance allows for rounding in the products.
    EXPECT_NEAR(BuyAmountTaken(s("000001"), 100, 12.34), 1236.468, 1e-9);
}

// The first argument is true for a sale. The stock's price has two decimals and the warrant's
// three, and the quantity gets thousands separators.
TEST(OrderConfirmationTexts, PriceDecimalsFollowTheKind)
{
    const ConfirmationTexts buy = OrderConfirmationTexts(false, s("600000"), s("浦发银行"), 10.0, 12300);
    EXPECT_EQ(buy.stockLine, s("您将要买入：600000 (浦发银行)"));
    EXPECT_EQ(buy.priceLine, s("价格：10.00；数量：12,300股"));
    const ConfirmationTexts sell = OrderConfirmationTexts(true, s("580001"), s("某认购"), 0.123, 1000);
    EXPECT_EQ(sell.stockLine, s("您将要卖出：580001 (某认购)"));
    EXPECT_EQ(sell.priceLine, s("价格：0.123；数量：1,000股"));
}

TEST(StockLimitTexts, LimitsOnlyForStocksThatHaveThem)
{
    const LimitTexts none = UnlimitedTexts();
    struct Case
    {
        const char* code;
        const char* name;
        const char* prevClose;
        LimitTexts expected;
    } cases[] = {
        {"600000", "浦发银行", "10.00", {s("11.00"), s("9.00")}},
        {"600000", "*ST某某", "10.00", {s("10.50"), s("9.50")}},
        {"000001", "平安银行", "3.33", {s("3.66"), s("3.00")}},
        {"600000", "N某某", "10.00", none},
        {"580001", "某认购", "1.000", none},
        {"600000", "浦发银行", "", none},
        {"600000", "浦发银行", "x", none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StockLimitTexts(QString::fromUtf8(c.code), QString::fromUtf8(c.name),
                                  QString::fromUtf8(c.prevClose), none),
                  c.expected)
            << c.code << " " << c.name << " " << c.prevClose;
    // With a different fallback the result changes with it, so the texts for "no limits" are the
    // caller's choice.
    EXPECT_EQ(StockLimitTexts(s("600000"), s("N某某"), s("10"), {}), LimitTexts{});
}

} // namespace
} // namespace morlix::test
