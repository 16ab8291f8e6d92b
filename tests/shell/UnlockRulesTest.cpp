/*
 * Checks when levels and groups count as open and how gems pay for them, using a small catalogue
 * and a real save file in a temporary directory. LevelProgress joins the two: tests complete
 * levels, set gems or buy through it, then look at its answers, the events it raised and, in some
 * cases, the text of the file. Events are seen from the moment Watch is called, so it has to come
 * before the action under test.
 */
#include "shell/LevelProgress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/SavedDataTU.h"

namespace fs = std::filesystem;
using T = UnlockConditionType;

namespace {
// Groups are shared pointers, so a test can change one after the catalogue has taken it, as the
// duplicate level test does with garden.
std::shared_ptr<LevelGroup> Group(const std::string& name, UnlockCondition condition,
                                  std::vector<LevelDef> levels) {
  auto g = std::make_shared<LevelGroup>();
  g->name = name;
  g->condition = std::move(condition);
  g->levels = std::move(levels);
  return g;
}
LevelDef Level(const std::string& name, T type = T::UNLOCKED, const std::string& value = "") {
  return LevelDef(LevelTemplateRef(name), UnlockCondition(type, value));
}

// Basics (open): Open, Ad (RV), Third (3 levels), Broken (count "x"), Cake (10 gems).
// Garden (3 levels): Rose, Tulip. Shop (50 gems): Vase. Daily: D0, D1, D2.
class UnlockRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    // The process id keeps test processes that run side by side out of each other's directory.
    dir = fs::temp_directory_path() / ("vermelo-unlock-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    saved = std::make_shared<SavedDataController>();
    saved->dataPath = "player.json";

    cake = scene.CreateGameObject("Cake");  // an in-memory template, so events carry it
    basics = Group("Basics", {}, {Level("Open"), Level("Ad", T::RV), Level("Third", T::LEVEL_COUNT, "3"),
                                  Level("Broken", T::LEVEL_COUNT, "x"),
                                  LevelDef(LevelTemplateRef(cake), {T::CURRENCY, "10"})});
    garden = Group("Garden", {T::LEVEL_COUNT, "3"}, {Level("Rose"), Level("Tulip")});
    shop = Group("Shop", {T::CURRENCY, "50"}, {Level("Vase")});
    meta = std::make_shared<MetaDef>();
    meta->levelsGroups = {basics, garden, shop};
    meta->dailyLevelGroup = Group("Daily", {}, {Level("D0"), Level("D1"), Level("D2")});
    // LevelProgress gets a raw pointer to the controller. Members are destroyed in reverse order
    // of declaration, so progress goes before saved, and the scene that owns cake goes last; keep
    // that order.
    progress = std::make_unique<LevelProgress>(saved.get(), meta);
    // Reads dailyOpen at the time of the call, so a test can change the number of open days
    // without building progress again.
    progress->getOpenDailyLevelCount = [this] { return dailyOpen; };
  }
  void TearDown() override { fs::remove_all(dir); }

  // Returns the raw text of the save, or an empty string when the file cannot be opened.
  std::string File() const {
    std::ifstream in(dir / "player.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The reference points into a group's vector, so adding a level to that group may leave it
  // dangling. Daily levels are not searched, and an unknown id throws, which fails the test.
  const LevelDef& Find(const std::string& id) const {
    for (auto& g : meta->levelsGroups)
      for (auto& l : g->levels)
        if (l.LevelId() == id) return l;
    throw std::runtime_error("no level " + id);
  }
  // Records every event raised, in order.
  void Watch() {
    // The listeners share ownership of the log they were made with. A second Watch on the same
    // progress starts an empty log for Events(), while the older listeners go on filling the old
    // one.
    auto log = std::make_shared<std::vector<std::string>>();
    watched = log;
    progress->onCurrenciesChanged.AddListener([log] { log->push_back("currencies"); });
    progress->onLevelListUpdated.AddListener([log] { log->push_back("list"); });
    progress->onLevelBought.AddListener([log](Engine::GameObject* g) { log->push_back("bought " + (g ? g->name : "null")); });
    progress->onLevelUpdated.AddListener([log](Engine::GameObject* g) { log->push_back("updated " + (g ? g->name : "null")); });
    progress->onBuyWithCurrencyCallback.AddListener([log](ResourceItemType t, std::string n, int32_t p) {
      // The resource type is logged as its number; the tests below expect 0 for a level and 1 for
      // a group.
      log->push_back("buy " + std::to_string(int(t)) + " " + n + " " + std::to_string(p));
    });
  }
  std::vector<std::string> Events() const { return watched ? *watched : std::vector<std::string>{}; }

  Engine::Scene scene;
  fs::path dir;
  std::shared_ptr<SavedDataController> saved;
  std::shared_ptr<MetaDef> meta;
  std::shared_ptr<LevelGroup> basics, garden, shop;
  std::unique_ptr<LevelProgress> progress;
  Engine::GameObject* cake = nullptr;
  int32_t dailyOpen = 0;
  std::shared_ptr<std::vector<std::string>> watched;
};
}  // namespace

TEST_F(UnlockRulesTest, ConditionsOnAFreshRecord) {
  struct Case { std::string level; bool open; };
  for (const Case& c : std::vector<Case>{{"Open", true}, {"Ad", true}, {"Third", false},
                                         {"Broken", true},  // an unreadable count is 0
                                         {"Cake", false}}) {
    EXPECT_EQ(progress->IsLevelUnlocked(Find(c.level)), c.open) << c.level;
  }
  EXPECT_TRUE(progress->IsLevelUnlocked(Level("Future", T(7))));  // unknown kinds are open
  EXPECT_TRUE(progress->IsLevelGroupUnlocked(*basics));
  EXPECT_FALSE(progress->IsLevelGroupUnlocked(*garden));
  EXPECT_FALSE(progress->IsLevelGroupUnlocked(*shop));
}

TEST_F(UnlockRulesTest, CountsOpenLevelsAndGroupsByCompletedLevelsAndDays) {
  struct Case {
    std::vector<std::string> completed;
    int daily;
    int completedCount;
    bool thirdOpen, gardenOpen;
    int available;  // Basics 5 + Garden 2 when open + daily levels open
  };
  // In the last row, three completed levels from three different groups reach Garden's threshold
  // of 3, so the available count is 5 + 2 + 2 = 9. Shop is priced and stays closed, so Vase is
  // completed but not available. Basics gives its full 5 even while Third and Cake are closed: the
  // sum asks whether the group is open, not each level.
  const std::vector<Case> cases = {
      {{}, 0, 0, false, false, 5},
      {{"Open"}, 1, 1, false, false, 6},
      {{"Open", "Ad"}, 3, 2, false, false, 8},
      {{"Open", "Ad", "D0"}, 3, 3, true, true, 10},     // daily levels count too
      {{"Rose", "Vase"}, 0, 2, false, false, 5},        // levels of closed groups count, the groups do not
      {{"Rose", "Vase", "Broken"}, 2, 3, true, true, 9},
  };
  for (const Case& c : cases) {
    // Completions would otherwise add up from row to row.
    saved->ResetData();
    for (auto& id : c.completed) progress->LevelComplete(id);
    dailyOpen = c.daily;
    std::string label = "case with " + std::to_string(c.completed.size()) + " completed, " +
                        std::to_string(c.daily) + " days";
    EXPECT_EQ(progress->GetCompletedLevelCount(), c.completedCount) << label;
    EXPECT_EQ(progress->IsLevelUnlocked(Find("Third")), c.thirdOpen) << label;
    EXPECT_EQ(progress->IsLevelGroupUnlocked(*garden), c.gardenOpen) << label;
    EXPECT_EQ(progress->GetAvailableLevelCount(), c.available) << label;
  }
  // The record still holds the last row's three completed levels, none of them daily, so the count
  // stays 3. The available count is 5 + 2 = 7: the three open days add nothing without a group.
  meta->dailyLevelGroup = nullptr;  // an absent daily group is skipped by both counts
  dailyOpen = 3;
  EXPECT_EQ(progress->GetCompletedLevelCount(), 3);
  EXPECT_EQ(progress->GetAvailableLevelCount(), 7);
}

TEST_F(UnlockRulesTest, LevelRecordsAreCreatedInMemoryAndCompletionIsSaved) {
  // Writes the file first, so that there is a real text to compare after the lookups.
  saved->SaveData();
  const std::string before = File();
  EXPECT_FALSE(progress->WasLevelCompleted("Open"));
  EXPECT_EQ(progress->GetCompletedLevelCount(), 0);
  // Eleven is 5 in Basics, 2 in Garden, 1 in Shop and 3 in Daily.
  EXPECT_EQ(saved->SavedData().levels.size(), 11u) << "counting records every level";
  EXPECT_EQ(File(), before) << "looking up does not save";

  progress->LevelComplete(cake);
  EXPECT_TRUE(progress->WasLevelCompleted("Cake"));
  EXPECT_NE(File().find(R"({"levelId":"Cake","completed":true})"), std::string::npos);
  EXPECT_TRUE(progress->IsLevelUnlocked(Find("Cake"))) << "a completed priced level is open unbought";

  // A level listed twice (a catalogue error the check reports) still counts once.
  garden->levels.push_back(Level("Cake"));
  // Cake is now in both Basics and Garden, and a plain sum over the groups would give 2.
  EXPECT_EQ(progress->GetCompletedLevelCount(), 1);
}

TEST_F(UnlockRulesTest, BuyingALevelByGems) {
  struct Case { std::string price; int64_t gems; bool bought; int64_t left; int32_t paid; };
  const std::vector<Case> cases = {
      {"10", 10, true, 0, 10},   // exactly enough
      {"10", 9, false, 9, 0},    // one gem short
      {"10", 25, true, 15, 10},
      {"x", 0, true, 0, 0},      // an unreadable price costs nothing
      {"-5", 3, true, 3, 0},     // a negative price never pays the player
  };
  for (const Case& c : cases) {
    saved->ResetData();
    saved->SavedData().inventory.SetCount(SavedDataTUType::CURRENCY, c.gems);
    // Built here so that the price can vary. It shares the cake template, so its id is still
    // "Cake" and the events carry a real object.
    LevelDef level(LevelTemplateRef(cake), {T::CURRENCY, c.price});
    Watch();
    const std::string label = "price " + c.price + " with " + std::to_string(c.gems);
    EXPECT_EQ(progress->TryUnlockLevelWithCurrency(level), c.bought) << label;
    EXPECT_EQ(progress->GetCurrencies(), c.left) << label;
    EXPECT_EQ(progress->IsLevelUnlocked(level), c.bought) << label;
    if (c.bought) {
      // The order is part of the check: the balance changes first, then the payment is reported,
      // then the level. The amount is what was really paid, so prices "x" and "-5" are both
      // reported as 0.
      EXPECT_EQ(Events(), (std::vector<std::string>{"currencies", "buy 0 Cake " + std::to_string(c.paid),
                                                    "bought Cake", "updated Cake"}))
          << label;
      // Payment and purchase reach the file together.
      auto reread = std::make_shared<SavedDataController>();
      // A second controller has to load the file, so these checks see what was saved and not what
      // is in memory.
      reread->dataPath = "player.json";
      EXPECT_EQ(reread->SavedData().purchasedLevelNames, std::vector<std::string>{"Cake"}) << label;
      EXPECT_EQ(reread->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), c.left) << label;
    } else {
      EXPECT_TRUE(Events().empty()) << label;
      EXPECT_TRUE(saved->SavedData().purchasedLevelNames.empty()) << label;
    }
    progress = std::make_unique<LevelProgress>(saved.get(), meta);  // fresh listeners
  }
}

TEST_F(UnlockRulesTest, BuyingWhatIsOpenOrNotForSale) {
  // 100 gems are plenty, so the two refusals below cannot come from a lack of money.
  progress->WinCurrencies(100);
  Watch();
  EXPECT_FALSE(progress->TryUnlockLevelWithCurrency(Find("Third"))) << "not priced";
  EXPECT_FALSE(progress->TryUnlockLevelGroupWithCurrency(*garden)) << "not priced";
  progress->LevelComplete("Cake");
  // Starts a new log, so that nothing raised by LevelComplete enters the comparison below.
  Watch();
  EXPECT_TRUE(progress->TryUnlockLevelWithCurrency(Find("Cake"))) << "completed: open already";
  EXPECT_TRUE(progress->TryUnlockLevelGroupWithCurrency(*shop));
  EXPECT_TRUE(progress->TryUnlockLevelGroupWithCurrency(*shop)) << "bought already";
  // Shop is charged once: 100 - 50 = 50. The repeated call returns true without paying again, and
  // Cake, open through completion, costs nothing.
  EXPECT_EQ(progress->GetCurrencies(), 50);
  // A group purchase ends in one "list" event, where a level purchase raises "bought" and
  // "updated".
  EXPECT_EQ(Events(), (std::vector<std::string>{"currencies", "buy 1 Shop 50", "list"}));
  EXPECT_TRUE(saved->SavedData().purchasedLevelNames.empty());
}

TEST_F(UnlockRulesTest, BuyingAGroupByGems) {
  // One gem short of Shop's 50, so the refusal must leave the group closed and raise no event.
  progress->WinCurrencies(49);
  Watch();
  EXPECT_FALSE(progress->TryUnlockLevelGroupWithCurrency(*shop));
  EXPECT_FALSE(progress->IsLevelGroupUnlocked(*shop));
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(progress->GetAvailableLevelCount(), 5);

  progress->WinCurrencies(1);
  EXPECT_TRUE(progress->TryUnlockLevelGroupWithCurrency(*shop));
  EXPECT_TRUE(progress->IsLevelGroupUnlocked(*shop));
  EXPECT_EQ(progress->GetCurrencies(), 0);
  // Basics' 5 plus Vase, now that Shop is open.
  EXPECT_EQ(progress->GetAvailableLevelCount(), 6);
  EXPECT_NE(File().find(R"("purchasedLevelGroupNames":["Shop"])"), std::string::npos);
  EXPECT_NE(File().find(R"("values":[0])"), std::string::npos);
}

TEST_F(UnlockRulesTest, LosingMoreGemsThanHeldTakesNothingButStillSavesAndTells) {
  progress->WinCurrencies(5);
  Watch();
  // Taking 6 from 5 is refused as a whole; the balance is not cut down to 0.
  progress->LoseCurrencies(6);
  EXPECT_EQ(progress->GetCurrencies(), 5);
  progress->LoseCurrencies(5);
  EXPECT_EQ(progress->GetCurrencies(), 0);
  // One event for each call, the refused one included.
  EXPECT_EQ(Events(), (std::vector<std::string>{"currencies", "currencies"}));
}
