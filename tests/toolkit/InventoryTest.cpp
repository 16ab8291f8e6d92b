/*
 * Checks an inventory that keeps a signed 64-bit count for each key, where a key is a type plus a
 * string id. Rewards add to a count, SetCount replaces it, and PayCost subtracts only if the
 * balance covers the cost, which is the same condition HasCost reports. A key without an entry
 * counts as zero, and asking about it creates nothing. The tests also pin the JSON text of
 * inventories and lists, since the order and shape of that text are part of the behaviour.
 */
#include "toolkit/inventory/Inventory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "toolkit/inventory/TUTypeStrId.h"
#include "toolkit/inventory/TransactionUnit.h"
#include "toolkit/inventory/TransactionUnitList.h"

using Kesto::Toolkit::Json;
using Kesto::Toolkit::ReadValue;
using Kesto::Toolkit::WriteValue;
using namespace Kesto::Toolkit::Inventory;

namespace {
// JSON carries the enumerator's value, so Keys is written as 3 although it comes second. Changing
// a value changes what stored data means.
enum class Cat : int32_t { Coins = 0, Keys = 3 };
using Key = TUTypeStrId<Cat>;
using Unit = TransactionUnit<Key>;
using Inv = Inventory<Key>;
const Key kCoins{Cat::Coins, ""};
}  // namespace

TEST(InventoryTest, KeysAreEqualByTypeAndIdAndHashAlike) {
  struct Case {
    Key a, b;
    bool equal;
  };
  for (const Case& c : {Case{{Cat::Coins, ""}, {Cat::Coins, ""}, true},
                        Case{{Cat::Keys, "gold"}, {Cat::Keys, "gold"}, true},
                        Case{{Cat::Keys, "gold"}, {Cat::Keys, "Gold"}, false},
                        Case{{Cat::Coins, "x"}, {Cat::Keys, "x"}, false}}) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.id << " / " << c.b.id;
    if (c.equal) {
      // Equal keys must hash alike or a hashed lookup would miss the entry. Unequal keys are not
      // checked, because a collision is allowed.
      EXPECT_EQ(std::hash<Key>{}(c.a), std::hash<Key>{}(c.b));
    }
  }
  Inv inv;
  inv.AddReward(Key(Cat::Coins, std::string()), 4);
  inv.AddReward(Key(Cat::Coins, ""), 1);
  EXPECT_EQ(inv.Count(), 1u);
  EXPECT_EQ(inv.GetCount(kCoins), 5);
}

TEST(InventoryTest, MissingEntryCountsZeroAndIsNotCreated) {
  Inv inv;
  EXPECT_EQ(inv.GetCount(kCoins), 0);
  EXPECT_TRUE(inv.HasCost(Unit(kCoins, 0)));
  // A cost of 0 is covered by a missing entry's 0, and paying it still adds no entry, as the final
  // count shows.
  EXPECT_TRUE(inv.PayCost(Unit(kCoins, 0)));
  EXPECT_FALSE(inv.HasCost(Unit(kCoins, 1)));
  EXPECT_FALSE(inv.PayCost(Unit(kCoins, 1)));
  EXPECT_EQ(inv.Count(), 0u);
}

TEST(InventoryTest, RewardsAddSetCountReplaces) {
  Inv inv;
  inv.AddReward(kCoins, 5);
  inv.AddReward(Unit(kCoins, -7));  // no sign checks: a negative reward lowers the balance
  EXPECT_EQ(inv.GetCount(kCoins), -2);

  TransactionUnitList<Unit> rewards;
  rewards.content = {Unit({Cat::Keys, "red"}, 1), Unit(kCoins, 12), Unit({Cat::Keys, "red"}, 2)};
  inv.AddRewards(rewards);
  // The earlier -2 plus 12 gives 10. The two "red" units in one list are summed, 1 + 2 = 3.
  EXPECT_EQ(inv.GetCount(kCoins), 10);
  EXPECT_EQ(inv.GetCount({Cat::Keys, "red"}), 3);
  // Entries keep the order of their first reward: the file does not depend on hashing.
  EXPECT_EQ(WriteValue(inv).dump(),
            R"({"keys":[{"type":0,"id":""},{"type":3,"id":"red"}],"values":[10,3]})");

  inv.SetCount(kCoins, 0);
  inv.SetCount({Cat::Keys, "blue"}, 1);
  EXPECT_EQ(inv.GetCount(kCoins), 0);
  // A count of 0 does not remove the entry: coins, red and blue make three.
  EXPECT_EQ(inv.Count(), 3u);
}

TEST(InventoryTest, HasCostAndPayCost) {
  struct Case {
    int64_t balance, cost;
    bool paid;
    int64_t after;
  };
  const int64_t big = int64_t(1) << 40;
  // The test is a plain signed comparison. -5 covers -6, and paying -6 raises the balance to 1.
  // The cost of 2^40 does not fit in 32 bits, so a narrowed count would show here.
  for (Case c : {Case{10, 10, true, 0}, Case{9, 10, false, 9}, Case{10, 0, true, 10},
                 Case{0, 0, true, 0}, Case{big + 1, big, true, 1}, Case{-5, -6, true, 1},
                 Case{-5, 1, false, -5}}) {
    Inv inv;
    inv.SetCount(kCoins, c.balance);
    EXPECT_EQ(inv.HasCost(Unit(kCoins, c.cost)), c.paid) << c.balance << " for " << c.cost;
    EXPECT_EQ(inv.PayCost(Unit(kCoins, c.cost)), c.paid) << c.balance << " for " << c.cost;
    EXPECT_EQ(inv.GetCount(kCoins), c.after) << c.balance << " for " << c.cost;
  }
}

// A balance at the ends of the range stays there: a wrap would turn the richest player into
// the poorest.
TEST(InventoryTest, CountsStopAtTheEndsOfTheRange) {
  const int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
  struct Case { int64_t balance; int64_t reward; int64_t cost; int64_t afterReward; int64_t afterCost; };
  // In the second row max - 5 plus 10 stops at max, and paying -10 would add again but stays
  // there. In the last row max + min is exactly -1, which covers a cost of -1 and ends at 0. The
  // two rows at min cannot cover a cost of 0, so the payment leaves them alone.
  for (Case c : {Case{max, 1, 0, max, max}, Case{max - 5, 10, -10, max, max}, Case{min, -1, 0, min, min},
                 Case{min + 5, -10, 0, min, min}, Case{max, min, -1, -1, 0}}) {
    Inv inv;
    inv.SetCount(kCoins, c.balance);
    inv.AddReward(kCoins, c.reward);
    EXPECT_EQ(inv.GetCount(kCoins), c.afterReward) << c.balance << " + " << c.reward;
    inv.PayCost(Unit(kCoins, c.cost));
    EXPECT_EQ(inv.GetCount(kCoins), c.afterCost) << "then paying " << c.cost;
  }
}

TEST(InventoryTest, UnitsAndListsRoundTripThroughJson) {
  TransactionUnitList<Unit> list;
  list.content = {Unit({Cat::Keys, "k"}, 638000000000000000), Unit(kCoins, -1)};
  const std::string text = WriteValue(list).dump();
  EXPECT_EQ(text,
            R"({"content":[{"type":{"type":3,"id":"k"},"count":638000000000000000},)"
            R"({"type":{"type":0,"id":""},"count":-1}]})");
  TransactionUnitList<Unit> back;
  ReadValue(Json::parse(text), back);
  ASSERT_EQ(back.content.size(), 2u);
  EXPECT_EQ(back.content[0].type, Key(Cat::Keys, "k"));
  EXPECT_EQ(back.content[0].count, 638000000000000000);

  Inv inv;
  // Keys and values are matched by position, and the members of a key may come in either order.
  // The empty object leaves both fields at their defaults, type 0 and no id.
  ReadValue(Json::parse(R"({"keys":[{"id":"x","type":3},{}],"values":[1,2]})"), inv);
  EXPECT_EQ(inv.GetCount({Cat::Keys, "x"}), 1);
  EXPECT_EQ(inv.GetCount(kCoins), 2) << "an empty key object is the default key";
}
