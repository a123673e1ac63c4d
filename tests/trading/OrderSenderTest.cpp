/*
 * Drives OrderSender from SendOrder to its orderDone signal, mainly with a fake clock, fake
 * message boxes and a fake service. SendOrder first applies the one-second rule and the settlement
 * window; only an order that gets through is posted. The reply or failure arrives later, shows a
 * message and ends the order with an outcome tied to its own ticket. The last test uses the real
 * HTTP client against a local server that stays silent.
 */
#include "trading/OrderSender.h"
#include "FakeClock.h"
#include "FakeMessageBoxes.h"
#include "FakeServiceClient.h"
#include "common/GbkCodec.h"
#include "protocol/TokenCipher.h"
#include "service/CurlServiceClient.h"
#include "support/TestHttpServer.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace morlix::test {
namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a ticket whose message begins with "r," whatever the side, because the sender posts the
// message as given. Where the side matters, the tests read it from the ticket handed back.
OrderTicket ticket(OrderSide side, const char* code, quint64 pendingId = 0)
{
    OrderTicket t;
    t.side = side;
    t.code = s(code);
    t.name = s("某某");
    t.priceText = s("10");
    t.quantityText = s("300");
    t.message = s("r,") + t.code + s(",某某,SH,A,10,300");
    t.pendingId = pendingId;
    return t;
}

// The clock, message boxes, service and keys are declared before the sender because it is built
// from them, and members are constructed in the order of declaration. Moving the sender up would
// hand it objects that do not exist yet.
class OrderSenderTest : public ::testing::Test
{
protected:
    OrderSenderTest()
    {
        // Collects the orders in the sequence in which they end, which need not be the sequence in
        // which they were sent.
        QObject::connect(&sender, &OrderSender::orderDone, &sender,
                         [this](const OrderTicket& t, OrderOutcome outcome) {
                             done.append({t, outcome});
                         });
    }

    // A Wednesday at 10:00.
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    FakeMessageBoxes messages;
    FakeServiceClient service;
    TokenKeyTable keys;
    OrderSender sender{
        service, clock, messages, [this] {
            // The base address ends in a slash, as the page name is added straight to it. The user
            // name is GBK bytes and contains an "&", which must stay inside its field and not
            // split it.
            return OrderSender::Account{s("http://svc/"), s("7X42"), toGbk(s("张三&李四")), 3, &keys};
        }};
    QList<std::pair<OrderTicket, OrderOutcome>> done;
};

// Even the first order has to wait: at 0 ms it is refused as too frequent with nothing posted, and
// at 1001 ms it goes out.
TEST_F(OrderSenderTest, PostsTheFieldsInOrderOnceASecondHasPassed)
{
    EXPECT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::TooFrequent);
    EXPECT_EQ(messages.lastText(), s("您的委托过于频繁，请稍后再试！"));
    EXPECT_EQ(messages.shown().last().icon, MessageIcon::Information);
    EXPECT_TRUE(service.posts().isEmpty());

    clock.advanceMs(1001);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::Sent);
    ASSERT_EQ(service.posts().size(), 1);
    const FakeServiceClient::Post& post = service.posts().first();
    EXPECT_EQ(post.url, s("http://svc/wt.dll"));
    EXPECT_EQ(post.userId, s("7X42"));
    // Compared as a list, so a change in the order of the form fields fails the test as well as a
    // missing one.
    QStringList names;
    for (const FormField& f : post.fields)
        names << fromGbk(f.name);
    EXPECT_EQ(names, (QStringList{s("userid"), s("username"), s("teamid"), s("msg")}));
    EXPECT_EQ(service.field(0, s("userid")), s("7X42"));
    EXPECT_EQ(service.field(0, s("username")), s("张三&李四"));
    EXPECT_EQ(service.field(0, s("teamid")), s("3"));
    EXPECT_EQ(service.field(0, s("msg")), s("r,600000,某某,SH,A,10,300"));
}

// An attempt that is refused does not restart the second. After the order sent at 0 ms, the tries
// at 800 and 1000 ms are refused and the one at 1001 ms is sent, though only 1 ms has passed since
// the last try. Cancels and sales count under the same rule as buys.
TEST_F(OrderSenderTest, OneSecondRuleCountsFromTheLastRequestSent)
{
    clock.advanceMs(5000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::Sent);
    messages.clear();
    clock.advanceMs(800);
    EXPECT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::TooFrequent);
    EXPECT_EQ(messages.lastText(), s("您的委托过于频繁，请稍后再试！"));
    clock.advanceMs(200); // exactly 1000 ms after the first
    EXPECT_EQ(sender.SendOrder(ticket(OrderSide::Cancel, "600000")), SendOutcome::TooFrequent);
    clock.advanceMs(1);
    EXPECT_EQ(sender.SendOrder(ticket(OrderSide::Sell, "600000")), SendOutcome::Sent);
    EXPECT_EQ(service.posts().size(), 2);
}

// The window opens at 15:01:00 and closes before 16:30:00, so 15:00:59 and 16:30 are still sent.
TEST_F(OrderSenderTest, SettlementWindowSendsNothingFrom1501To1629)
{
    const std::pair<QTime, SendOutcome> moments[] = {
        {QTime(15, 0, 59), SendOutcome::Sent},
        {QTime(15, 1), SendOutcome::SettlementWindow},
        {QTime(16, 29, 59), SendOutcome::SettlementWindow},
        {QTime(16, 30), SendOutcome::Sent},
    };
    qsizetype posts = 0;
    for (const auto& [time, outcome] : moments) {
        // Two seconds satisfy the one-second rule, leaving the window as the only reason to
        // refuse. The next line then sets the time of day under test.
        clock.advanceMs(2000);
        clock.set(QDateTime(QDate(2026, 12, 19), time)); // a Saturday: the window holds on any day
        messages.clear();
        EXPECT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), outcome)
            << time.toString().toStdString();
        if (outcome == SendOutcome::Sent) {
            // posts grows just for the orders that went out, and the other branch checks that the
            // service has received nothing more.
            EXPECT_EQ(service.posts().size(), ++posts);
            EXPECT_TRUE(messages.shown().isEmpty());
        } else {
            EXPECT_EQ(service.posts().size(), posts);
            EXPECT_EQ(messages.lastText(), s("每日15:00点闭市后至16:30为清算时间，该时段不能委托！"));
        }
    }
}

// Four orders are under way at once and end in four ways. A reply starting "0:" means accepted and
// "1:" refused, and the text after the colon is what the user sees. A request that never connected
// counts as refused, whereas one sent without an answer is Unknown, since the service may have
// acted on it.
TEST_F(OrderSenderTest, EachReplyAnswersWithItsOwnTicket)
{
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000", 41)), SendOutcome::Sent);
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Sell, "000001", 42)), SendOutcome::Sent);
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Cancel, "600036")), SendOutcome::Sent);
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "000002", 43)), SendOutcome::Sent);

    // The buy is refused after the sell went out: its ticket still names its pending order. The
    // cancel never reached the service; the last buy reached it and got no answer.
    service.reply(0, toGbk(s("1:可用资金不足")));
    service.reply(1, toGbk(s("0:委托已受理")));
    service.failTransport(2, 7, 0, s("connect failed"));
    service.loseReply(3);

    ASSERT_EQ(done.size(), 4);
    EXPECT_EQ(done[0].first.side, OrderSide::Buy);
    EXPECT_EQ(done[0].first.pendingId, 41u);
    EXPECT_EQ(done[0].second, OrderOutcome::Refused);
    EXPECT_EQ(done[1].first.side, OrderSide::Sell);
    EXPECT_EQ(done[1].first.pendingId, 42u);
    EXPECT_EQ(done[1].second, OrderOutcome::Accepted);
    EXPECT_EQ(done[2].first.side, OrderSide::Cancel);
    EXPECT_EQ(done[2].second, OrderOutcome::Refused);
    EXPECT_EQ(done[3].first.pendingId, 43u);
    EXPECT_EQ(done[3].second, OrderOutcome::Unknown);

    ASSERT_EQ(messages.shown().size(), 4);
    EXPECT_EQ(messages.shown()[0].text, s("可用资金不足"));
    EXPECT_EQ(messages.shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown()[0].caption, s("提示信息"));
    EXPECT_EQ(messages.shown()[1].text, s("委托已受理"));
    EXPECT_EQ(messages.shown()[1].icon, MessageIcon::Information);
    EXPECT_EQ(messages.shown()[2].icon, MessageIcon::Error);
    // The failure code given to failTransport has to appear in the text shown.
    EXPECT_TRUE(messages.shown()[2].text.contains(s("7"))) << messages.shown()[2].text.toStdString();
    // The warning that the order may have been taken belongs to the lost reply alone. Here it
    // would be wrong, as nothing reached the service.
    EXPECT_FALSE(messages.shown()[2].text.contains(s("可能已被受理")));
    EXPECT_TRUE(messages.shown()[3].text.startsWith(s("与服务器通讯失败")));
    EXPECT_TRUE(messages.shown()[3].text.endsWith(
        s("\r\n委托已发出但没有收到答复，可能已被受理，请先查看当日委托，再决定是否重新下单！")));
}

// Only a refusal answered by the server adds a row. The transport failure ends its order as
// Refused too, but must not be listed.
TEST_F(OrderSenderTest, RefusedOrdersAreKeptForTheDay)
{
    const StringGrid& refused = sender.RefusedOrders();
    EXPECT_EQ(refused.rowTexts(0),
              QStringList({s("时间"), s("股票代码"), s("类别"), s("委托价格"), s("委托数量"), s("原因")}));
    ASSERT_EQ(refused.rowCount(), 1);

    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Sell, "000001")), SendOutcome::Sent);
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::Sent);
    clock.advanceMs(2000);
    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600036")), SendOutcome::Sent);
    service.reply(0, toGbk(s("1:可卖数量不足")));
    service.failTransport(1, 7); // not a refusal by the server
    service.reply(2, QByteArray("0:ok"));

    // The heading and one row. The time 10:00:06 is when the refusal arrived, after three steps of
    // two seconds; the order itself was sent at 10:00:02.
    ASSERT_EQ(sender.RefusedOrders().rowCount(), 2);
    EXPECT_EQ(sender.RefusedOrders().rowTexts(1),
              QStringList({s("10:00:06"), s("000001"), s("卖出"), s("10"), s("300"), s("可卖数量不足")}));

    // Nothing but the clock changes between the two reads, so a new date alone must empty the list
    // down to its heading.
    clock.set(QDateTime(QDate(2026, 12, 17), QTime(9, 0)));
    EXPECT_EQ(sender.RefusedOrders().rowCount(), 1);
}

// A reply may come in after the sender has been destroyed. It must then be dropped, with no
// message shown and no call into the deleted object.
TEST_F(OrderSenderTest, NoReplyAfterTheSenderIsGone)
{
    auto* owner = new QObject;
    // The sender is a child of owner, so deleting owner below destroys it while its request is
    // still open.
    auto* shortLived = new OrderSender(
        service, clock, messages, [] { return OrderSender::Account{}; }, owner);
    clock.advanceMs(2000);
    ASSERT_EQ(shortLived->SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::Sent);
    delete owner;
    service.reply(0, QByteArray("0:ok"));
    EXPECT_TRUE(messages.shown().isEmpty());
}

// The order goes to a service that takes the connection and never answers: the order still ends,
// with the no-answer message and the warning that the service may have taken it.
TEST(OrderSenderAgainstASilentService, EndsTheOrderWithTheNoAnswerMessage)
{
    TestHttpServer server;
    // The path is the base address given to the account below plus the page name the sender adds.
    server.setRoute("/dll/wt.dll", TestHttpServer::Route::faulty(TestHttpServer::Fault::Stall));
    // One second in total makes the stalled request fail by itself within the time the test waits.
    CurlServiceClient service(TransferPolicy::serviceRequest().withLimits(
        {.connectSeconds = 1, .totalSeconds = 1, .maxBytes = 1024}));
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(10, 0))};
    FakeMessageBoxes messages;
    // The account holds a pointer to this table, so it is declared before the sender and outlives
    // it.
    const TokenKeyTable keys = TokenKeyTable::fromKeys(
        {"k0a9Z", "Q1w2E", "zx!cv", "55555", "abcde", "M0rl1", "#$%&(", "key_7", "ab8c2", "nine9"});
    OrderSender sender(service, clock, messages, [&] {
        return OrderSender::Account{server.url(QStringLiteral("/dll/")), s("7X42"), "zs", 3, &keys};
    });
    // Empty until the order ends, which lets the wait below tell "not yet" from any outcome.
    std::optional<OrderOutcome> outcome;
    QObject::connect(&sender, &OrderSender::orderDone, &sender,
                     [&](const OrderTicket&, OrderOutcome ended) { outcome = ended; });
    // The fake clock does not follow real time, so it has to be moved on by hand before the first
    // order is let through.
    clock.advanceMs(2000);

    ASSERT_EQ(sender.SendOrder(ticket(OrderSide::Buy, "600000")), SendOutcome::Sent);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    // The connection was taken, so the order may have arrived: Unknown, not Refused.
    EXPECT_EQ(*outcome, OrderOutcome::Unknown);
    ASSERT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(messages.shown().last().icon, MessageIcon::Error);
    EXPECT_TRUE(messages.lastText().startsWith(s("与服务器通讯失败")));
    EXPECT_TRUE(messages.lastText().contains(ServiceNoAnswerText())) << messages.lastText().toStdString();
    EXPECT_TRUE(messages.lastText().contains(s("可能已被受理"))) << messages.lastText().toStdString();
}

} // namespace
} // namespace morlix::test
