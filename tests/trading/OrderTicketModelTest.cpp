/*
 * Covers the state behind an order form and the record of orders still waiting for an answer.
 * OrderTicketModel ties quotes to the current stock by a generation number and a code, and derives
 * price, limits and buyable quantity from them. PendingOrders keeps the funds and shares that open
 * orders take until a refresh from the service includes them or the order ends.
 */
#include "trading/OrderTicketModel.h"
#include "marketdata/QuoteRowFacts.h"
#include "trading/PendingOrders.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A quote row with just the fields the ticket tests need; the others keep their defaults.
QuoteRowFacts quote(const char* code, const char* name, double bid, double ask, const char* prevClose)
{
    QuoteRowFacts facts;
    facts.code = s(code);
    facts.name = s(name);
    facts.bid = bid;
    facts.ask = ask;
    facts.prevCloseText = s(prevClose);
    return facts;
}

TEST(OrderTicketModel, OnlyTheCurrentStocksOwnQuoteFillsTheTicket)
{
    OrderTicketModel ticket(false);
    ticket.setStock(s("600000"), s("浦发银行"));
    const quint64 first = ticket.generation();
    ticket.setStock(s("000001"), s("平安银行"));
    const quint64 second = ticket.generation();

    struct Step
    {
        const char* name;
        quint64 generation;
        QuoteRowFacts row;
        bool taken;
    };
    const Step steps[] = {
        {"late quote of the stock before", first, quote("600000", "浦发银行", 9.99, 10.0, "10.00"), false},
        {"a quote of the current generation for another code", second,
         quote("600000", "浦发银行", 9.99, 10.0, "10.00"), false},
        {"the stock's own quote", second, quote("000001", "平安银行", 12.01, 12.02, "12.00"), true},
    };
    // The steps share one ticket, so the refused quotes must come first: quoteArrived stays false
    // until the third step and true after it.
    for (const Step& step : steps) {
        EXPECT_EQ(ticket.applyQuote(step.generation, step.row, UnlimitedTexts()), step.taken) << step.name;
        EXPECT_EQ(ticket.quoteArrived(), step.taken) << step.name;
    }
    EXPECT_DOUBLE_EQ(ticket.price(), 12.02);
    ASSERT_TRUE(ticket.limits());
    EXPECT_DOUBLE_EQ(ticket.limits()->upper, 13.2);
    EXPECT_EQ(ticket.limitTexts(), (LimitTexts{s("13.20"), s("10.80")}));

    // A new stock empties what belonged to the last one.
    ticket.setFunds(100000);
    ticket.setStock(s("580001"), s("某某权证"));
    EXPECT_FALSE(ticket.quoteArrived());
    EXPECT_FALSE(ticket.limits());
    EXPECT_EQ(ticket.price(), 0.0);
    EXPECT_EQ(ticket.priceSource(), PriceSource::None);
    // The funds are still 100000, but without a price for the new stock there is nothing to divide
    // them by.
    EXPECT_EQ(ticket.buyable(), 0);
    EXPECT_EQ(ticket.limitTexts(), LimitTexts{});
}

// The quote is taken, as applyQuote returns true, but it does not replace a price typed before it.
// For the quantity, outer blanks and leading zeros are dropped; a sign, an exponent, a blank
// inside or full-width digits give an empty text.
TEST(OrderTicketModel, ATypedPriceOutlastsTheQuoteAndTheQuantityIsReadAsPlainDigits)
{
    OrderTicketModel ticket(true);
    ticket.setStock(s("600000"), s("浦发银行"));
    ticket.typePrice(10.05);
    ASSERT_TRUE(ticket.applyQuote(ticket.generation(), quote("600000", "浦发银行", 9.99, 10.0, "10.00"),
                                  UnlimitedTexts()));
    EXPECT_DOUBLE_EQ(ticket.price(), 10.05);
    EXPECT_EQ(ticket.priceSource(), PriceSource::Typed);

    const std::pair<const char*, const char*> quantities[] = {{"100", "100"}, {" 0100 ", "100"}, {"0", "0"},
                                                              {"+100", ""},   {"-100", ""},      {"1e3", ""},
                                                              {"10 0", ""},   {"１００", ""},    {"", ""}};
    for (const auto& [typed, normalized] : quantities) {
        ticket.setQuantityText(s(typed));
        EXPECT_EQ(ticket.normalizedQuantity(), s(normalized)) << typed;
    }
    EXPECT_TRUE(OrderTicketModel(false).isBlank());
    EXPECT_FALSE(ticket.isBlank());
}

// finish returns what an order still holds back, so that a refusal can give back exactly that.
// Amounts already covered by a refresh must come back as zero, or they would be counted twice.
TEST(PendingOrders, ARefusalGivesBackWhatTheOrderStillTakes)
{
    PendingOrders pending;
    const quint64 buy = pending.add(false, s("600000"), {10020.0, 0});
    const quint64 sell = pending.add(true, s("000001"), {0.0, 300});
    // The mark separates orders: those added before it are included in figures asked for now,
    // those added after it are not.
    const quint64 asked = pending.mark();
    const quint64 laterBuy = pending.add(false, s("600036"), {3520.0, 0});
    const quint64 laterSell = pending.add(true, s("000001"), {0.0, 200});

    // The refreshes asked after the first two count them; only the later ones are still taken.
    EXPECT_DOUBLE_EQ(pending.fundsRefreshed(asked), 3520.0);
    // Funds and shares are refreshed separately. For 000001 this drops the first 300 shares and
    // leaves the 200 of the later sale.
    pending.sharesRefreshed(asked);
    EXPECT_EQ(pending.sharesTaken(s("000001")), 200);

    EXPECT_DOUBLE_EQ(pending.finish(buy).funds, 0.0);
    EXPECT_EQ(pending.finish(sell).shares, 0);
    EXPECT_DOUBLE_EQ(pending.finish(laterBuy).funds, 3520.0);
    EXPECT_EQ(pending.finish(laterSell).shares, 200);
    EXPECT_EQ(pending.sharesTaken(s("000001")), 0);
    // A second finish for the same order finds nothing left, so a repeated answer cannot give the
    // 3520 back twice.
    EXPECT_DOUBLE_EQ(pending.finish(laterBuy).funds, 0.0) << "answered once only";
}

} // namespace
} // namespace morlix::test
