/*
 * Feeds CheckBuyOrder and CheckSaleOrder with tables of orders and compares the failure each
 * returns, its message and the box to focus. A row starts from an input that passes, changes one
 * thing or a few, and names the message expected, or null when the order must still pass. The
 * checks return one failure at most, so rows with two faults pin down which check comes first.
 * Both checks take the time as part of their input, which lets the rows sit on the exact minutes
 * where a rule starts or ends.
 */
#include "trading/OrderChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace morlix::test {
namespace {

// Turns a UTF-8 literal into a QString. The Chinese texts compare equal only while this source is
// compiled with UTF-8 literals.
QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// 2026-12-16 is a Wednesday, 2026-12-19 a Saturday.
QDateTime wednesday(int hour, int minute)
{
    return {QDate(2026, 12, 16), QTime(hour, minute)};
}
QDateTime saturday(int hour, int minute)
{
    return {QDate(2026, 12, 19), QTime(hour, minute)};
}

BuyCheckInput goodBuy()
{
    BuyCheckInput in;
    in.code = s("600000");
    in.name = s("浦发银行");
    in.quantityText = s("1000");
    in.buyable = 2000;
    in.limits = LimitPrices{11.0, 9.0};
    in.price = 10.0;
    // 600000 needs the A: the row that leaves just Z is refused for lack of permission.
    in.permittedKinds = s("AZ");
    in.bid1VolumeText = s("100");
    in.ask1VolumeText = s("200");
    in.now = wednesday(10, 0);
    return in;
}

// A sale that passes: 300 of 1000 sellable at a price inside the limits. held and quoteArrived
// keep their defaults, which must count as held and arrived.
SaleCheckInput goodSale()
{
    SaleCheckInput in;
    in.code = s("600000");
    in.quantityText = s("300");
    in.sellable = 1000;
    in.limits = LimitPrices{11.0, 9.0};
    in.price = 10.0;
    // An optional with three cases: a name passes, a present but empty name means delisted, and no
    // value at all skips that check. The rows further down cover the last two.
    in.heldQuoteName = s("浦发银行");
    in.bid1VolumeText = s("100");
    in.ask1VolumeText = s("200");
    in.now = wednesday(10, 0);
    return in;
}

// These four messages are expected by both tables; texts that belong to one side are written in
// its own rows.
const char* const suspended = "该股票今日停牌，不允许委托！";
const char* const delisted = "该股票已退市，不允许委托！";
const char* const outOfLimits = "委托价格超出了涨跌幅限制，请重新输入！";
const char* const notArrived = "该股票的行情尚未到达，请稍后再委托！";

// One row of a table, for either input type. change edits a fresh passing input, so rows do not
// affect each other and can be moved or added freely.
template <typename Input> struct CheckCase
{
    const char* name;
    std::function<void(Input&)> change;
    // Null when the order passes.
    const char* message;
    // Rows that expect the focus to stay where it is leave this out. It is not looked at when
    // message is null.
    CheckFocus focus = CheckFocus::Unchanged;
};

TEST(CheckBuyOrder, ChecksInOrderWithTheirMessagesAndFocus)
{
    using F = CheckFocus;
    const CheckCase<BuyCheckInput> cases[] = {
        {"all good", [](BuyCheckInput&) {}, nullptr},
        {"no code",
         [](BuyCheckInput& in) {
             // Both are emptied, yet the code message is expected, so the code has to be checked
             // before the name.
             in.code.clear();
             in.name.clear();
         },
         "请输入股票代码！", F::CodeBox},
        {"no name", [](BuyCheckInput& in) { in.name.clear(); }, "没有该股票代码，请重新输入！", F::CodeBox},
        {"quote not arrived, before the quantity",
         [](BuyCheckInput& in) {
             // With the quantity empty as well, the answer must still be the missing quote.
             in.quoteArrived = false;
             in.quantityText.clear();
         },
         notArrived},
        {"no quantity", [](BuyCheckInput& in) { in.quantityText.clear(); }, "请输入委托数量！",
         F::QuantityBox},
        {"blank quantity", [](BuyCheckInput& in) { in.quantityText = s("  "); }, "请输入委托数量！",
         F::QuantityBox},
        {"kind not permitted", [](BuyCheckInput& in) { in.permittedKinds = s("Z"); },
         "您没有买入该股票的权限！"},
        {"code of no kind", [](BuyCheckInput& in) { in.code = s("12345"); }, "您没有买入该股票的权限！"},
        {"no permitted kinds", [](BuyCheckInput& in) { in.permittedKinds.clear(); },
         "您没有买入该股票的权限！"},
        {"zero book on a Wednesday at 10:00",
         [](BuyCheckInput& in) { in.bid1VolumeText = in.ask1VolumeText = s("0"); }, suspended},
        {"zero book on a Saturday at 10:00",
         [](BuyCheckInput& in) {
             // The same zero book as on the Wednesday, which is refused there. On a weekend zero
             // volume says nothing about a suspension, so the order passes.
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             in.now = saturday(10, 0);
         },
         nullptr},
        {"zero book at 09:19",
         [](BuyCheckInput& in) {
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             // One minute before the suspension check begins; the next row moves on by one minute
             // and is refused.
             in.now = wednesday(9, 19);
         },
         nullptr},
        {"zero book at 09:20",
         [](BuyCheckInput& in) {
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             in.now = wednesday(9, 20);
         },
         suspended},
        {"zero book at 15:00",
         [](BuyCheckInput& in) {
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             // The closing minute still belongs to the window, and 15:01 no longer does. With the
             // rows before, zero volume counts as suspended from 09:20 through 15:00 on a weekday.
             in.now = wednesday(15, 0);
         },
         suspended},
        {"zero book at 15:01",
         [](BuyCheckInput& in) {
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             in.now = wednesday(15, 1);
         },
         nullptr},
        {"one side traded", [](BuyCheckInput& in) { in.bid1VolumeText = s("0"); }, nullptr},
        {"empty book on a Saturday",
         [](BuyCheckInput& in) {
             // Empty texts are not the same as "0": with neither side giving a number the stock
             // counts as delisted, and that holds on a Saturday too. One unreadable side alone, as
             // in the next row, does not refuse the order.
             in.bid1VolumeText = in.ask1VolumeText = QString();
             in.now = saturday(10, 0);
         },
         delisted},
        {"one side not a number", [](BuyCheckInput& in) { in.bid1VolumeText = s("------"); }, nullptr},
        {"over the buyable quantity, price also out of range",
         [](BuyCheckInput& in) {
             // Two faults at once: 2100 is over the 2000 buyable and 12.0 is over the limit of
             // 11.0. The quantity must be reported first.
             in.quantityText = s("2100");
             in.price = 12.0;
         },
         "您的委托数量超过了可买数量，请重新输入！", F::QuantityBox},
        {"nothing buyable", [](BuyCheckInput& in) { in.buyable = 0; },
         "您的委托数量超过了可买数量，请重新输入！", F::QuantityBox},
        {"at the upper limit", [](BuyCheckInput& in) { in.price = 11.0; }, outOfLimits, F::PriceBox},
        {"just below the upper limit", [](BuyCheckInput& in) { in.price = 10.99; }, nullptr},
        {"at the lower limit", [](BuyCheckInput& in) { in.price = 9.0; }, nullptr},
        {"below the lower limit", [](BuyCheckInput& in) { in.price = 8.99; }, outOfLimits, F::PriceBox},
        {"no limits",
         [](BuyCheckInput& in) {
             // Without limits no price is out of range, not even 5000.
             in.limits.reset();
             in.price = 5000.0;
         },
         nullptr},
        {"150 shares", [](BuyCheckInput& in) { in.quantityText = s("150"); },
         "委托数量必须大于0且为100的整数倍，请重新输入委托数量！", F::QuantityBox},
        {"0 shares", [](BuyCheckInput& in) { in.quantityText = s("0"); },
         "委托数量必须大于0且为100的整数倍，请重新输入委托数量！", F::QuantityBox},
        {"quantity not a number", [](BuyCheckInput& in) { in.quantityText = s("1百"); },
         "委托数量必须大于0且为100的整数倍，请重新输入委托数量！", F::QuantityBox},
        {"quantity with a sign", [](BuyCheckInput& in) { in.quantityText = s("+100"); },
         "委托数量必须大于0且为100的整数倍，请重新输入委托数量！", F::QuantityBox},
        {"quantity with leading zeros", [](BuyCheckInput& in) { in.quantityText = s("0100"); }, nullptr},
        {"quantity beyond any integer",
         [](BuyCheckInput& in) { in.quantityText = s("99999999999999999999999"); },
         "您的委托数量超过了可买数量，请重新输入！", F::QuantityBox},
        {"price above 1000 within the limits",
         [](BuyCheckInput& in) {
             // A price of four digits must be judged by the limits alone: 1300 lies between 1134
             // and 1386, and 100 is within the 700 buyable.
             in.limits = LimitPrices{1386.0, 1134.0};
             in.price = 1300.0;
             in.quantityText = s("100");
             in.buyable = 700;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        BuyCheckInput in = goodBuy();
        c.change(in);
        const std::optional<CheckFailure> failure = CheckBuyOrder(in);
        // The streamed text is evaluated only if the expectation fails, and then failure holds a
        // value, so reading its message here is valid.
        if (!c.message) {
            EXPECT_FALSE(failure) << c.name << ": " << failure->message.toStdString();
            continue;
        }
        // Stops the test before the next line dereferences an empty optional. It also means that
        // rows after the failing one are not run.
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(*failure, (CheckFailure{s(c.message), c.focus}))
            << c.name << ": " << failure->message.toStdString();
    }
}

// The sale mirrors the buy at the limits: 9.0 is refused and 9.01 passes, 11.0 passes and 11.01 is
// refused. It has no rule of whole lots, and it gives one and the same message for a quantity that
// is signed, zero, not a number or above the sellable.
TEST(CheckSaleOrder, ChecksInOrderWithTheirMessagesAndFocus)
{
    using F = CheckFocus;
    const char* const badQuantity = "输入的委托数量不正确，请重新输入！";
    const CheckCase<SaleCheckInput> cases[] = {
        {"all good", [](SaleCheckInput&) {}, nullptr},
        {"no code", [](SaleCheckInput& in) { in.code.clear(); }, "请在右侧股票列表中选择一只欲卖出的股票！"},
        {"not held", [](SaleCheckInput& in) { in.held = false; }, "您没有该股票，不能卖出！"},
        {"quote not arrived", [](SaleCheckInput& in) { in.quoteArrived = false; }, notArrived},
        {"signed quantity", [](SaleCheckInput& in) { in.quantityText = s("-300"); }, badQuantity,
         F::QuantityBox},
        {"0 shares", [](SaleCheckInput& in) { in.quantityText = s("0"); }, badQuantity, F::QuantityBox},
        {"not a number", [](SaleCheckInput& in) { in.quantityText = s("abc"); }, badQuantity, F::QuantityBox},
        {"over the sellable", [](SaleCheckInput& in) { in.quantityText = s("1001"); }, badQuantity,
         F::QuantityBox},
        {"all that is sellable", [](SaleCheckInput& in) { in.quantityText = s("1000"); }, nullptr},
        {"150 of 300",
         [](SaleCheckInput& in) {
             // 150 is no multiple of 100 and would be refused as a buy. A sale may leave an odd
             // remainder.
             in.quantityText = s("150");
             in.sellable = 300;
         },
         nullptr},
        {"held row without a name", [](SaleCheckInput& in) { in.heldQuoteName = QString(); }, delisted},
        {"no held quote row", [](SaleCheckInput& in) { in.heldQuoteName.reset(); }, nullptr},
        {"zero book on a Wednesday, a cell not a number",
         [](SaleCheckInput& in) {
             // A cell that is not a number counts as zero here, so together with the "0" on the
             // other side the book is empty and the stock is taken as suspended.
             in.bid1VolumeText = s("0");
             in.ask1VolumeText = QString();
         },
         suspended},
        {"zero book on a Saturday",
         [](SaleCheckInput& in) {
             in.bid1VolumeText = in.ask1VolumeText = s("0");
             in.now = saturday(10, 0);
         },
         nullptr},
        {"at the lower limit", [](SaleCheckInput& in) { in.price = 9.0; }, outOfLimits, F::PriceBox},
        {"just above the lower limit", [](SaleCheckInput& in) { in.price = 9.01; }, nullptr},
        {"at the upper limit", [](SaleCheckInput& in) { in.price = 11.0; }, nullptr},
        {"above the upper limit", [](SaleCheckInput& in) { in.price = 11.01; }, outOfLimits, F::PriceBox},
        {"no limits, any price",
         [](SaleCheckInput& in) {
             // Even 0.01 passes once there are no limits to compare with.
             in.limits.reset();
             in.price = 0.01;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SaleCheckInput in = goodSale();
        c.change(in);
        const std::optional<CheckFailure> failure = CheckSaleOrder(in);
        if (!c.message) {
            EXPECT_FALSE(failure) << c.name << ": " << failure->message.toStdString();
            continue;
        }
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(*failure, (CheckFailure{s(c.message), c.focus}))
            << c.name << ": " << failure->message.toStdString();
    }
}

} // namespace
} // namespace morlix::test
