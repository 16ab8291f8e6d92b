/*
 * Tests random helpers that draw from a generator passed in by the caller, and weighted pools
 * whose entries may be empty. The generator's whole state lives in that object, so a fixed seed
 * makes each run repeat, and comparing saved states shows whether a call consumed a draw. Bounds
 * are checked by many ordinary draws and, for floats, also by a generator set up to yield one
 * extreme value. The pool tests count the picks per element, so that both exclusions and
 * proportions can be checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "toolkit/utils/RandomExtensions.h"
#include "toolkit/utils/RandomPoolUtils.h"

using Kesto::Toolkit::RandomExtensions;
using Kesto::Toolkit::RandomPool;
using Kesto::Toolkit::RandomPoolElement;
using Kesto::Toolkit::RandomPoolUtils;
using Kesto::Toolkit::RandomState;

namespace {

constexpr uint64_t kSeed = 20240611;
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Inverse modulo 2^64, relying on unsigned wraparound; an even argument has none. Any odd a
// satisfies a * a = 1 mod 8, which gives the 3 starting bits. The steps then reach 6, 12, 24, 48
// and 96 bits, so five already cover the word and the sixth changes nothing.
uint64_t InverseOfOdd(uint64_t a) {
  uint64_t x = a;  // right to 3 bits; each Newton step doubles that
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}

// A generator whose next double is the largest one below 1, built by solving the xoshiro256**
// output function for s[1]. This is the draw that rounds up to `max` when narrowed to float.
Engine::Random GeneratorAboutToDrawJustBelowOne() {
  // The output is rotl(s[1] * 5, 7) * 9, undone here from the outside in: divide all ones by 9,
  // rotate right by 7, then divide by 5. The other three words don't affect this output; they only
  // become part of the state that follows.
  uint64_t rotated = ~uint64_t{0} * InverseOfOdd(9);
  uint64_t product = (rotated >> 7) | (rotated << 57);
  uint64_t words[4] = {1, product * InverseOfOdd(5), 1, 1};
  std::vector<uint8_t> bytes(sizeof(words));
  std::memcpy(bytes.data(), words, sizeof(words));
  Engine::Random random(uint64_t{0});
  EXPECT_TRUE(random.RestoreState(bytes));
  // Checked on a copy, because drawing from the returned generator would use up the one special
  // value. All ones in the top 53 bits make (2^53 - 1) / 2^53, which is 1 - 2^-53.
  Engine::Random probe = random;
  EXPECT_EQ(probe.NextDouble(), 1.0 - 0x1.0p-53);
  return random;
}

TEST(RandomExtensionsTest, BoolGivesBothValuesEvenly) {
  Engine::Random random(kSeed);
  int trues = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) trues += RandomExtensions::Bool(random);
  // The standard deviation of the share over 20000 draws is about 0.0035, so 0.02 leaves more than
  // five of them on either side.
  EXPECT_NEAR(double(trues) / draws, 0.5, 0.02);
}

TEST(RandomExtensionsTest, IntMinMaxIncludesBothBoundsInEitherOrder) {
  struct Case {
    int32_t n1, n2;
    // Set only for spans small enough for 2000 draws to hit every value; the wide ones are checked
    // for range alone.
    bool everyValueSeen;
  };
  const Case cases[] = {
      {3, 7, true}, {7, 3, true}, {-2, 2, true}, {1, 0, true},
      // Spans wider than int32: must not overflow into values outside the bounds.
      {kMin, kMax, false}, {kMax, -1, false}, {kMin, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n1) + ", " + std::to_string(c.n2));
    Engine::Random random(kSeed);
    // Held in 64 bits so that high - low + 1 can't overflow: -2 to 2 gives 5, and the full int32
    // span would give 2^32.
    const int64_t low = std::min(c.n1, c.n2), high = std::max(c.n1, c.n2);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
      int32_t v = RandomExtensions::MinMax(random, c.n1, c.n2);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
      seen.insert(v);
    }
    if (c.everyValueSeen) {
      EXPECT_EQ(int64_t(seen.size()), high - low + 1);
    }
  }
}

TEST(RandomExtensionsTest, IntMinMaxWithEqualBoundsDoesNotDraw) {
  Engine::Random random(kSeed);
  // The returned value alone would not reveal a draw that was made and thrown away, so the whole
  // state is compared.
  auto before = random.SaveState();
  EXPECT_EQ(RandomExtensions::MinMax(random, 5, 5), 5);
  EXPECT_EQ(RandomExtensions::MinMax(random, kMin, kMin), kMin);
  EXPECT_EQ(random.SaveState(), before);
}

TEST(RandomExtensionsTest, FloatMinMaxStaysInRangeAndNeverReturnsMax) {
  struct Case {
    float min, max;
  };
  // Floats near 1e6 are 1/16 apart, so the last case has just 16 results below its max, and
  // ordinary draws close to 1 would already round up to it.
  const Case cases[] = {{0, 1}, {-3, 2}, {5, -1}, {2, 3}, {1e6f, 1e6f + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
    const float low = std::min(c.min, c.max), high = std::max(c.min, c.max);
    Engine::Random random(kSeed);
    for (int i = 0; i < 2000; ++i) {
      float v = RandomExtensions::MinMax(random, c.min, c.max);
      ASSERT_GE(v, low);
      ASSERT_LE(v, high);
      // The excluded bound is the second argument, not the larger one: for {5, -1} the result may
      // be 5 but never -1.
      ASSERT_NE(v, c.max);
    }
    // The draw just below 1 rounds to max in float unless guarded.
    Engine::Random edge = GeneratorAboutToDrawJustBelowOne();
    float v = RandomExtensions::MinMax(edge, c.min, c.max);
    EXPECT_NE(v, c.max);
    EXPECT_GE(v, low);
    EXPECT_LE(v, high);
  }
}

TEST(RandomExtensionsTest, ListPicksCoverTheListOnly) {
  Engine::Random random(kSeed);
  const std::vector<int> vec{10, 20, 30};
  const std::list<std::string> words{"red", "green"};  // not random access
  std::set<int> seenIndex, seenVec;
  std::set<std::string> seenWords;
  // One generator serves all four calls in a round. With at most three candidates, 300 rounds
  // leave practically no chance of missing one, so the sets can be compared exactly.
  for (int i = 0; i < 300; ++i) {
    seenIndex.insert(RandomExtensions::ListIndex(random, vec));
    seenVec.insert(RandomExtensions::ListElem(random, vec));
    seenWords.insert(RandomExtensions::ListElem(random, words));
    ASSERT_EQ(RandomExtensions::ListIndex(random, 1), 0);
  }
  EXPECT_EQ(seenIndex, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(seenVec, (std::set<int>{10, 20, 30}));
  EXPECT_EQ(seenWords, (std::set<std::string>{"red", "green"}));
}

TEST(RandomExtensionsTest, EmptyListGivesNoIndexAndEmptyElement) {
  Engine::Random random(kSeed);
  // Has to exist before the calls below, since it counts what they log. A negative count is
  // treated like an empty list, and each of the three calls logs once.
  Engine::LogCapture cap;
  EXPECT_EQ(RandomExtensions::ListIndex(random, 0), -1);
  EXPECT_EQ(RandomExtensions::ListIndex(random, -3), -1);
  EXPECT_EQ(RandomExtensions::ListElem(random, std::vector<std::string>{}), "");
  EXPECT_EQ(cap.Count("empty list"), 3);
}

TEST(RandomExtensionsTest, RestoredGeneratorContinuesTheSavedSequence) {
  Engine::Random random(kSeed);
  // Moves past the seeded state, so a restore that merely started again from the seed would not
  // match.
  for (int i = 0; i < 5; ++i) random.NextU64();
  auto bytes = RandomExtensions::Save(random);
  auto restored = RandomExtensions::Restore(bytes);
  auto fromRecord = RandomExtensions::Restore(RandomState(bytes));
  // These must stop the test on failure, because the loop dereferences both optionals.
  ASSERT_TRUE(restored.has_value());
  ASSERT_TRUE(fromRecord.has_value());
  for (int i = 0; i < 20; ++i) {
    int32_t expected = RandomExtensions::MinMax(random, 0, 1000);
    ASSERT_EQ(RandomExtensions::MinMax(*restored, 0, 1000), expected);
    ASSERT_EQ(RandomExtensions::MinMax(*fromRecord, 0, 1000), expected);
  }
}

// Covers empty, too short, and one byte too long. The 32 zero bytes have the right length but are
// refused as well, since xoshiro would never leave the all-zero state.
TEST(RandomExtensionsTest, RestoreRejectsBytesThatAreNoState) {
  const std::vector<std::vector<uint8_t>> bad = {{}, {1, 2, 3}, std::vector<uint8_t>(32, 0),
                                                 std::vector<uint8_t>(33, 7)};
  for (const auto& bytes : bad) EXPECT_FALSE(RandomExtensions::Restore(bytes).has_value()) << bytes.size();
}

// Names the elements a, b, c in the order of their weights, so Pool({0, 2, 0}) puts the weight 2
// on "b".
RandomPool<std::string> Pool(std::initializer_list<int32_t> weights) {
  RandomPool<std::string> pool;
  char name = 'a';
  for (int32_t w : weights) pool.push_back(RandomPoolElement<std::string>{std::string(1, name++), w});
  return pool;
}

// Negative weights count towards the sum, as -3 + 5 = 2 shows. A total outside int32 is clamped to
// the nearer limit, so kMax + kMax stays kMax and kMin - 1 stays kMin.
TEST(RandomPoolUtilsTest, MaxValueSumsEveryWeightWithoutWrapping) {
  struct Case {
    RandomPool<std::string> pool;
    int32_t expected;
  };
  std::vector<Case> cases = {
      {Pool({}), 0},
      {Pool({1, 1}), 2},
      {Pool({0, 2, 0}), 2},
      {Pool({-3, 5}), 2},
      {Pool({kMax, kMax}), kMax},
      {Pool({kMin, -1}), kMin},
  };
  RandomPool<std::string> withHoles = Pool({4, 3});
  // Leaves one hole between the two elements and one at the end; neither adds to 4 + 3.
  withHoles.insert(withHoles.begin() + 1, std::nullopt);
  withHoles.push_back(std::nullopt);
  cases.push_back({withHoles, 7});
  for (const auto& c : cases) EXPECT_EQ(RandomPoolUtils::getPoolMaxValue(c.pool), c.expected);
}

// Counts which element each of many draws returns.
std::map<std::string, int> Draws(const RandomPool<std::string>& pool, int count) {
  // Seeded afresh on each call, so the counts depend only on the pool and the number of draws.
  Engine::Random random(kSeed);
  std::map<std::string, int> counts;
  for (int i = 0; i < count; ++i) ++counts[RandomPoolUtils::DrawElementFromPool(random, pool)];
  return counts;
}

// A pool without a positive weight yields a default-constructed element. Whole maps are compared,
// so a single stray pick among the 500 draws fails the case.
TEST(RandomPoolUtilsTest, DrawsOnlyPositiveWeights) {
  struct Case {
    RandomPool<std::string> pool;
    std::map<std::string, int> expected;
  };
  const Case cases[] = {
      {Pool({0, 2, 0}), {{"b", 500}}},
      {Pool({0, 0, 0}), {{"", 500}}},
      {Pool({}), {{"", 500}}},
      {Pool({-4, 0}), {{"", 500}}},
      // The negative weight lowers the sum, so the draw never gets past the first positive one.
      {Pool({-5, 1, 1}), {{"b", 500}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Draws(c.pool, 500), c.expected);
}

TEST(RandomPoolUtilsTest, EmptyEntriesAreSkippedEverywhere) {
  RandomPool<std::string> pool = {std::nullopt, RandomPoolElement<std::string>{"x", 1}, std::nullopt,
                                  RandomPoolElement<std::string>{"y", 2}, std::nullopt};
  auto counts = Draws(pool, 3000);
  // Checked before the lookups, because operator[] would add a missing key. Exactly two keys also
  // means that no draw ended on a hole or came back without an element.
  EXPECT_EQ(counts.size(), 2u);
  EXPECT_GT(counts["x"], 0);
  EXPECT_GT(counts["y"], 0);
  EXPECT_EQ(Draws({std::nullopt, std::nullopt}, 10), (std::map<std::string, int>{{"", 10}}));
}

TEST(RandomPoolUtilsTest, FirstEntryAlsoTakesTheZeroDraw) {
  // r runs 0..2 for weights 1,1: the first element wins 0 and 1, the second only 2.
  const int draws = 30000;
  auto counts = Draws(Pool({1, 1}), draws);
  // Roughly 20000 and 10000 of the 30000 draws. An even split, as the equal weights might suggest,
  // would give 0.5 and miss both tolerances.
  EXPECT_NEAR(double(counts["a"]) / draws, 2.0 / 3.0, 0.02);
  EXPECT_NEAR(double(counts["b"]) / draws, 1.0 / 3.0, 0.02);
}

TEST(RandomPoolUtilsTest, PointerPoolsReturnNullWhenNothingQualifies) {
  static const int target = 1;
  RandomPool<const int*> pool = {RandomPoolElement<const int*>{&target, 0}, std::nullopt};
  Engine::Random random(kSeed);
  // For a pointer type the value-initialised result is null. Neither entry qualifies here: one has
  // weight 0 and the other is a hole.
  EXPECT_EQ(RandomPoolUtils::DrawElementFromPool(random, pool), nullptr);
  pool.push_back(RandomPoolElement<const int*>{&target});  // default weight 1
  EXPECT_EQ(RandomPoolUtils::DrawElementFromPool(random, pool), &target);
}

}  // namespace
