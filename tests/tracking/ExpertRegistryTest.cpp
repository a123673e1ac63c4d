/*
 * Checks the store of tracked orders from the inside out: key folding, the sorted list of users,
 * the orders kept by one user, and the registry that holds one list per server id. Each level
 * leans on the one before, so a duplicate order is recognised whatever the letter case of its
 * expert or order number. Records come from sampleRecord, which takes the order number, the
 * status, the expert and the server id; the expectations below rest on its defaults, expert1 and
 * server 2.
 */
#include "TrackTestData.h"

#include "tracking/ExpertRegistry.h"

#include <gtest/gtest.h>

#include <limits>

namespace morlix::test {
namespace {

using userhashlist::foldKey;
using userhashlist::TUserHashList;
using userhashlist::TUserInfo;

// A key comes back as it was added, while order and lookup ignore case: "bravo" finds index 1,
// whose key is still "BRAVO".
TEST(TUserHashList, IdsAreOrderedAndFoundLetterCaseAside)
{
    TUserHashList list;
    for (const char* id : {"delta", "Alpha", "charlie", "BRAVO"})
        list.Add(id, std::make_unique<TUserInfo>());
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.GetKey(0), QByteArray("Alpha"));
    EXPECT_EQ(list.GetKey(1), QByteArray("BRAVO"));
    EXPECT_EQ(list.GetKey(3), QByteArray("delta"));

    const TUserHashList::Found found = list.Find("bravo");
    EXPECT_EQ(found.index, 1);
    EXPECT_EQ(found.info, list.GetInfo(1));
    EXPECT_EQ(list.Find("ALPHA").index, 0);
    EXPECT_EQ(list.Find("echo").index, -1);
    EXPECT_EQ(list.Find("echo").info, nullptr);

    // With four entries the valid indexes are 0 to 3, so -1 and 4 are the nearest ones outside.
    for (int outside : {-1, 4})
        EXPECT_TRUE(list.GetKey(outside).isEmpty()) << outside;
    EXPECT_EQ(list.GetInfo(-1), nullptr);
    EXPECT_EQ(list.GetInfo(list.Count()), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(TUserHashList, CapacityGrowsBy10000From100000)
{
    TUserHashList list;
    EXPECT_EQ(list.Capacity(), 100000);
    for (int i = 0; i < 100000; ++i)
        list.Add(QByteArray::number(1000000 + i), std::make_unique<TUserInfo>());
    EXPECT_EQ(list.Capacity(), 100000);
    list.Add("x", std::make_unique<TUserInfo>());
    EXPECT_EQ(list.Capacity(), 110000);
    // The digits of the 100000 numeric keys sort before a letter, so "x" lands last, at index
    // 100000.
    EXPECT_EQ(list.Find("X").index, 100000);
}

TEST(FoldKey, GbkTrailBytesAreNotLetters)
{
    // 0x81 0x41 and 0x81 0x61 are two different characters whose second bytes look like "A" and "a".
    EXPECT_NE(foldKey("\x81\x41"), foldKey("\x81\x61"));
    // The literals are split because a hex escape takes in each hex digit that follows, and "Ab"
    // would become part of \xcf.
    EXPECT_EQ(foldKey("\xc0\xcf"
                      "Ab"),
              foldKey("\xc0\xcf"
                      "aB"));
    EXPECT_EQ(foldKey("UserX1"), foldKey("userx1"));
}

// "a1" folds to the same key as "A1" but is stored as a third order. FindOrder gives the first
// match, index 0, while HasOrder looks at the repeats too and so finds status 1 at index 2.
TEST(TUserInfo, RepeatedKeysKeepArrivalOrder)
{
    TUserInfo expert;
    expert.AddOrder("A1", sampleRecord("A1", 0));
    expert.AddOrder("B2", sampleRecord("B2", 0));
    expert.AddOrder("a1", sampleRecord("a1", 1));
    EXPECT_EQ(expert.OrderCount(), 3);
    EXPECT_EQ(expert.FindOrder("A1"), 0);
    EXPECT_EQ(expert.FindOrder("b2"), 1);
    EXPECT_EQ(expert.FindOrder("C3"), -1);
    EXPECT_EQ(expert.GetOrder(2)->Status, 1);
    EXPECT_EQ(expert.GetOrder(3), nullptr);
    EXPECT_EQ(expert.GetOrder(-1), nullptr);
    EXPECT_TRUE(expert.HasOrder("A1", 1));
    EXPECT_FALSE(expert.HasOrder("B2", 1));
    expert.ClearOrders();
    EXPECT_EQ(expert.OrderCount(), 0);
    EXPECT_FALSE(expert.HasOrder("A1", 0));
}

TEST(ExpertRegistry, OneStoreAndAlertPerStatus)
{
    struct Push
    {
        const char* what;
        TrackOrderRecord record;
        bool stored;
        int count;
    };
    // The rows build on each other in this order. The count is that of one expert on one server,
    // so it reaches 4 for expert1 on server 2 and starts at 1 for another expert or server.
    const Push pushes[] = {
        {"reported", sampleRecord("A1", 0), true, 1},
        {"filled", sampleRecord("A1", 1), true, 2},
        {"filled again", sampleRecord("A1", 1), false, 2},
        {"reported again", sampleRecord("A1", 0), false, 2},
        {"other letter case", sampleRecord("a1", 1), false, 2},
        {"same expert in other case", sampleRecord("A1", 2, "EXPERT1"), true, 3},
        {"another order", sampleRecord("A2", 1), true, 4},
        {"same order of another expert", sampleRecord("A1", 0, "expert2"), true, 1},
        {"same order on another server", sampleRecord("A1", 0, "expert1", 3), true, 1},
    };
    ExpertRegistry registry;
    for (const Push& push : pushes) {
        const ExpertRegistry::Outcome outcome = registry.storeOrder(push.record);
        EXPECT_EQ(outcome.stored, push.stored) << push.what;
        EXPECT_EQ(outcome.orderCount, push.count) << push.what;
    }
    ASSERT_EQ(registry.lists().size(), 2u);
    EXPECT_EQ(registry.lists().at(2).Count(), 2);
    registry.ClearRegistry();
    EXPECT_TRUE(registry.lists().empty());
    // The same record was refused above as a repeat; clearing the registry makes it new again.
    EXPECT_TRUE(registry.storeOrder(sampleRecord("A1", 1)).stored);
}

TEST(ExpertRegistry, ServerIdTakesNoMemoryBeyondItsList)
{
    ExpertRegistry registry;
    for (qint32 id : {0, -1, std::numeric_limits<qint32>::min()}) {
        EXPECT_FALSE(registry.storeOrder(sampleRecord("A1", 0, "e", id)).stored) << id;
        EXPECT_EQ(registry.RegistryFor(id), nullptr) << id;
    }
    EXPECT_TRUE(registry.lists().empty());
    // The largest id still makes just one list, which would not hold if ids were used as positions
    // in an array.
    EXPECT_TRUE(registry.storeOrder(sampleRecord("A1", 0, "e", std::numeric_limits<qint32>::max())).stored);
    EXPECT_EQ(registry.lists().size(), 1u);
    EXPECT_EQ(registry.RegistryFor(std::numeric_limits<qint32>::max())->Count(), 1);
}

} // namespace
} // namespace morlix::test
