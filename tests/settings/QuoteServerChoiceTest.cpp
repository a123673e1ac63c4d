/*
 * Checks the choice of one server out of a list, which failing polls move forward and which may be
 * shared between threads. reset sets the list and the start, advance moves on in any case, and
 * advanceFrom moves only if the choice that failed is still in use. Each call returns position and
 * address together, so a caller never has to join two separate reads.
 */
#include "settings/QuoteServerChoice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace morlix::test {
namespace {

const QStringList Servers{QStringLiteral("http://q0/"), QStringLiteral("http://q1/"),
                          QStringLiteral("http://q2/")};

TEST(QuoteServerChoice, StartsAtTheStoredPositionAndWrapsAround)
{
    QuoteServerChoice choice;
    EXPECT_EQ(choice.current(), QuoteServerChoice::Choice{});
    EXPECT_EQ(choice.advance(), QuoteServerChoice::Choice{}) << "no servers: nothing to move to";

    choice.reset(Servers, 1);
    EXPECT_EQ(choice.current(), (QuoteServerChoice::Choice{1, QStringLiteral("http://q1/")}));
    EXPECT_EQ(choice.advance(), (QuoteServerChoice::Choice{2, QStringLiteral("http://q2/")}));
    EXPECT_EQ(choice.advance(), (QuoteServerChoice::Choice{0, QStringLiteral("http://q0/")}));
    EXPECT_EQ(choice.current().index, 0);

    // A stored position may no longer fit the list. -1 and 3 lie just outside the valid range 0 to
    // 2, and each falls back to 0.
    for (const int outside : {-1, 3, 99}) {
        choice.reset(Servers, outside);
        EXPECT_EQ(choice.current().index, 0) << outside;
    }
    choice.reset({}, 0);
    EXPECT_EQ(choice.current(), QuoteServerChoice::Choice{});
}

TEST(QuoteServerChoice, LateFailureOfAServerAlreadyLeftDoesNotMoveOn)
{
    QuoteServerChoice choice;
    choice.reset(Servers, 1);
    // The poll keeps the choice it started with, so that its failure can later be matched against
    // the server in use.
    const QuoteServerChoice::Choice failing = choice.current();
    EXPECT_EQ(choice.advanceFrom(failing).index, 2);
    // A second poll that failed on the same server reports late: server 2 stays in use.
    EXPECT_EQ(choice.advanceFrom(failing), (QuoteServerChoice::Choice{2, QStringLiteral("http://q2/")}));
    choice.reset({Servers.first()}, 0);
    EXPECT_EQ(choice.advanceFrom(choice.current()).index, 0) << "one server: stays";
}

// Polls on several threads move the choice while readers look at it: every choice seen pairs a
// position with its own address, and no move is lost.
TEST(QuoteServerChoice, ConcurrentMovesAndReadsStayConsistent)
{
    QuoteServerChoice choice;
    choice.reset(Servers, 0);
    constexpr int Movers = 4;
    constexpr int MovesEach = 3000;
    std::atomic<int> mismatched{0};
    std::atomic<bool> moving{true};
    std::thread reader([&] {
        while (moving.load()) {
            const QuoteServerChoice::Choice seen = choice.current();
            // The list is constant, so threads read it without a lock. value() gives an empty
            // string for a position out of range, which counts as a mismatch and does not crash.
            if (seen.url != Servers.value(seen.index))
                ++mismatched;
        }
    });
    std::vector<std::thread> movers;
    for (int m = 0; m < Movers; ++m) {
        movers.emplace_back([&] {
            for (int i = 0; i < MovesEach; ++i) {
                const QuoteServerChoice::Choice moved = choice.advance();
                if (moved.url != Servers.value(moved.index))
                    ++mismatched;
            }
        });
    }
    for (std::thread& mover : movers)
        mover.join();
    // The reader stops only after all movers are done, so it watches during the whole run.
    moving = false;
    reader.join();
    EXPECT_EQ(mismatched.load(), 0);
    // 4 * 3000 = 12000 moves from position 0 over 3 servers end at 12000 % 3 = 0.
    EXPECT_EQ(choice.current().index, (Movers * MovesEach) % Servers.size());
}

} // namespace
} // namespace morlix::test
