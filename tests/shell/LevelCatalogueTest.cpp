/*
 * Tests the level catalogue at three depths: unlock conditions parsed from text, catalogue records
 * loaded from JSON, and the consistency check over groups, levels and thumbnails. Tests that write
 * their own records use a fixture that swaps the process-wide resource root for a scratch
 * directory and puts it back, so tests on the bundled catalogue rely on that restore. One bundled
 * test plays the whole catalogue through with real saved progress to prove its prices can be paid.
 * The check runs against thumbnails from a map, then against templates on disk, and last as a
 * separate process read through a pipe.
 */
#include "shell/MetaDef.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/LevelProgress.h"
#include "shell/SavedDataController.h"

namespace fs = std::filesystem;
using T = UnlockConditionType;
using Engine::LogLevel;

namespace {
// Stands in for the level component of a template: all the check reads is its thumbnail.
class ThumbnailHolder : public Engine::Component {
public:
  std::string thumbnail;
  void Fields(Engine::Archive& ar) override { ar("thumbnail", thumbnail); }
};
// The registered name has to equal the "type" that WriteTemplate puts in its JSON, since templates
// find their component class by that string.
VERMELO_COMPONENT(ThumbnailHolder, "TestLevelThumbnailHolder");

// Builds the group purely in memory. The level ids are just references here, so a group may list
// levels that have no template, which the missing-template cases need.
std::shared_ptr<LevelGroup> Group(const std::string& name, std::vector<std::string> levels) {
  auto g = std::make_shared<LevelGroup>();
  g->name = name;
  for (auto& l : levels) g->levels.emplace_back(LevelTemplateRef(l), UnlockCondition());
  return g;
}

// Thumbnails by level: absent from the map = a missing template, "" = a null thumbnail.
MetaDef::ThumbnailReader Thumbs(std::map<std::string, std::string> thumbs) {
  // The map is captured by value because the returned reader is used after this function's
  // parameter is gone.
  return [thumbs](const LevelDef& level) {
    MetaDef::LevelThumbnail t;
    auto it = thumbs.find(level.LevelId());
    t.templateFound = it != thumbs.end();
    if (!t.templateFound) t.problem = "no resource named '" + level.LevelId() + "'";
    if (t.templateFound) t.thumbnailName = it->second;
    // A level absent from the map also ends up with no thumbnail, because its name stays empty;
    // templateFound is what tells the two cases apart.
    t.hasThumbnail = !t.thumbnailName.empty();
    return t;
  };
}

// Gives each test an empty catalogue of its own on disk. Resources are global to the process, so
// both ends of the fixture unload them as well as moving the root.
class LevelCatalogueTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("vermelo-catalogue-" + std::to_string(::getpid()));
    fs::create_directories(dir / "records");
    fs::create_directories(dir / "templates");
    // Unloading comes before the new root is set, so a record cached from the bundled assets
    // cannot answer for one of the same name in the scratch directory.
    Engine::Resources::UnloadAll();
    Engine::Resources::SetRoot(dir.string());
  }
  // Later tests in this process load the bundled MetaDef, so the scratch records must be dropped
  // and the assets root restored, not just the directory deleted.
  void TearDown() override {
    Engine::Resources::UnloadAll();
    Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
    fs::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it. An existing file is replaced, which lets a test correct a template it
  // wrote earlier.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  // Both arguments are spliced into the JSON unescaped, so they must not contain quotes or
  // backslashes.
  void WriteTemplate(const std::string& name, const std::string& thumbnail) {
    Write("templates/" + name + ".json", R"({"type": "Template", "root": {"name": ")" + name +
                                             R"(", "components": [{"type": "TestLevelThumbnailHolder", "thumbnail": ")" +
                                             thumbnail + R"("}]}})");
  }
  fs::path dir;
};
}  // namespace

TEST(UnlockConditionTest, IntValueAndDesignerValidation) {
  // validCount is the verdict expected for types whose value is a number, LEVEL_COUNT and
  // CURRENCY; the other types are tested separately below.
  struct Case { std::string value; int32_t parsed; bool validCount; };
  // The whole text must be a number, apart from blanks around it: " 12 " gives 12 but "12abc"
  // gives 0, not 12. One past the 32-bit maximum also gives 0 instead of wrapping. A parsed 0
  // therefore does not say whether the text was good, as "0" is valid and "abc" is not. "-4"
  // parses yet is refused, because a count or price cannot be negative.
  const std::vector<Case> cases = {
      {"3", 3, true},          {" 12 ", 12, true},  {"+7", 7, true},        {"0", 0, true},
      {"-4", -4, false},       {"", 0, false},      {"abc", 0, false},      {"3.5", 0, false},
      {"12abc", 0, false},     {"2147483647", 2147483647, true},           {"2147483648", 0, false},
      {"+-1", 0, false},
  };
  for (const Case& c : cases) {
    UnlockCondition cond(T::LEVEL_COUNT, c.value);
    EXPECT_EQ(cond.GetIntValue(), c.parsed) << "'" << c.value << "'";
    EXPECT_EQ(cond.ValidateValue(c.value), c.validCount) << "'" << c.value << "'";
    // The condition holds an empty value here, which shows that validation judges the argument and
    // not the stored text.
    EXPECT_EQ(UnlockCondition(T::CURRENCY, "").ValidateValue(c.value), c.validCount) << "'" << c.value << "'";
    // These types need no number, so every text is accepted, even "abc".
    for (T other : {T::UNLOCKED, T::RV})
      EXPECT_TRUE(UnlockCondition(other, "").ValidateValue(c.value)) << "'" << c.value << "'";
  }
}

TEST_F(LevelCatalogueTest, CatalogueFilesLoadWithDefaultsAndGroupNames) {
  // This askRateMinLevel lies far above 2^53, where neighbouring doubles are 128 apart, so reading
  // it through a double would lose the final 1.
  Write("records/Meta.json", R"({"type": "MetaDef", "levelsGroups": ["Animals"], "askRateMinLevel": 638000000000000001})");
  // The condition types are stored as numbers, 200 for CURRENCY and 1 for LEVEL_COUNT, so
  // renumbering the enum would change the meaning of existing records. The record has no name
  // member: the group's name expected below comes from the file name.
  Write("records/Animals.json", R"({"type": "LevelGroup", "condition": {"type": 200, "value": "30"},
      "titleLocKey": "animals", "levels": [
        {"template": {"template": "Duck"}, "condition": {"type": 1, "value": "2"}},
        {"template": {"template": "Cat"}}]})");
  auto meta = Engine::Resources::Load<MetaDef>("Meta");
  ASSERT_TRUE(meta);
  // Neither this reward nor the animation count is in the JSON, so both checks pin the defaults of
  // MetaDef.
  EXPECT_EQ(meta->levelCurrencyReward, 1);
  EXPECT_EQ(meta->currencyMaxAnimationCount, 10);
  EXPECT_EQ(meta->askRateMinLevel, 638000000000000001);
  EXPECT_EQ(meta->dailyLevelGroup, nullptr);
  ASSERT_EQ(meta->levelsGroups.size(), 1u);
  const LevelGroup& g = *meta->levelsGroups[0];
  EXPECT_EQ(g.name, "Animals");
  EXPECT_EQ(g.condition.type, T::CURRENCY);
  EXPECT_EQ(g.condition.GetIntValue(), 30);
  ASSERT_EQ(g.levels.size(), 2u);
  EXPECT_EQ(g.levels[0].LevelId(), "Duck");
  EXPECT_EQ(g.levels[0].condition.type, T::LEVEL_COUNT);
  EXPECT_EQ(g.levels[1].condition.type, T::UNLOCKED) << "absent condition: open";
  // The catalogue loads although no template exists; only using one needs it.
  Engine::LogCapture cap;
  EXPECT_EQ(g.levels[1].template_.Get(), nullptr);
  EXPECT_TRUE(cap.Contains("Level template Cat cannot be loaded", LogLevel::Error));
}

TEST(BundledCatalogueTest, HasAnOpenFirstGroupAndADailyGroupOfDistinctLevels) {
  // Starts from an empty cache, so the records are read from the bundled assets whatever ran
  // before.
  Engine::Resources::UnloadAll();
  auto meta = Engine::Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  ASSERT_GE(meta->levelsGroups.size(), 2u);
  ASSERT_TRUE(meta->levelsGroups[0]);
  // A new player has completed nothing and holds no gems, so the first group has to be open and
  // non-empty for play to begin.
  EXPECT_EQ(meta->levelsGroups[0]->condition.type, T::UNLOCKED);
  EXPECT_FALSE(meta->levelsGroups[0]->levels.empty());
  ASSERT_TRUE(meta->dailyLevelGroup);
  std::set<std::string> ids;
  size_t total = 0;
  // This is a copy of the list, so adding the daily group leaves the loaded record as it was.
  auto all = meta->levelsGroups;
  all.push_back(meta->dailyLevelGroup);
  for (auto& g : all) {
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->condition.ValidateValue(g->condition.value)) << g->name;
    for (auto& l : g->levels) {
      ids.insert(l.LevelId());
      ++total;
      EXPECT_TRUE(l.condition.ValidateValue(l.condition.value)) << l.LevelId();
    }
  }
  // The set keeps a repeated id once while total counts each listing, so one level listed in two
  // groups makes the set smaller by one.
  EXPECT_EQ(ids.size(), total) << "every level is listed once";
}

// A player who finishes every level the gallery opens and buys each gem-priced group and level
// when it is the next thing the gallery offers pays for all of them with the gems the levels
// earned: nothing is left waiting for the debug panel's gems. Daily levels are left out (they
// open one a day, so a player who plays through in one sitting has none beyond the first).
TEST(BundledCatalogueTest, APlayerWhoPlaysThroughCanPayForEveryPricedGroupAndLevel) {
  Engine::Resources::UnloadAll();
  std::shared_ptr<const MetaDef> meta = Engine::Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  const fs::path dir = fs::temp_directory_path() / ("vermelo-economy-" + std::to_string(::getpid()));
  // A save left by an earlier process with the same id would count as progress already made, so
  // the directory is cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  Engine::Application::SetPersistentDataPath(dir.string());
  SavedDataController saved;
  saved.dataPath = "player.json";
  LevelProgress progress(&saved, meta);
  progress.getOpenDailyLevelCount = [] { return 0; };
  int bought = 0;
  // Each pass finishes one level, buys one thing or ends the loop. Both kinds of progress are
  // finite, so it terminates. Playing goes before buying, which means a purchase is tried with all
  // the gems that can be earned at that point.
  for (;;) {
    // The first thing in gallery order: a level to play, else something to buy.
    const LevelDef* play = nullptr;
    const LevelDef* level = nullptr;
    const LevelGroup* group = nullptr;
    for (auto& g : meta->levelsGroups) {
      if (!progress.IsLevelGroupUnlocked(*g)) {
        // Group and level share one test so that the first priced thing in gallery order wins and
        // at most one of them is set. A group locked by another kind of condition is passed over
        // and looked at again on the next pass.
        if (g->condition.type == T::CURRENCY && !group && !level) group = g.get();
        continue;
      }
      for (const LevelDef& l : g->levels) {
        if (progress.IsLevelUnlocked(l)) {
          // The scan goes on after a priced item is found, so an open level in a later group still
          // takes precedence over the purchase.
          if (!play && !progress.WasLevelCompleted(l.LevelId())) play = &l;
        } else if (l.condition.type == T::CURRENCY && !group && !level) {
          level = &l;
        }
      }
    }
    if (play) {
      progress.LevelComplete(play->LevelId());
      progress.WinCurrencies(meta->levelCurrencyReward);
      continue;
    }
    // Nothing is left to play or buy. Levels still locked behind another condition are caught by
    // the completion check after the loop.
    if (!group && !level) break;
    // Read before the purchase, so that a failure reports what the player had when trying to pay.
    const int64_t held = progress.GetCurrencies();
    const std::string what = group ? group->name : level->LevelId();
    const int price = group ? group->condition.GetIntValue() : level->condition.GetIntValue();
    // This has to be a fatal assertion: after a failed purchase nothing changes, so the next pass
    // would offer the same item and the loop would not end.
    ASSERT_TRUE(group ? progress.TryUnlockLevelGroupWithCurrency(*group) : progress.TryUnlockLevelWithCurrency(*level))
        << what << " costs " << price << " gems, the player holds " << held;
    ++bought;
  }
  // Without this, a catalogue with no prices at all would pass while testing nothing.
  EXPECT_GE(bought, 2) << "the catalogue sells groups and levels";
  for (auto& g : meta->levelsGroups)
    for (const LevelDef& l : g->levels) EXPECT_TRUE(progress.WasLevelCompleted(l.LevelId())) << l.LevelId();
  fs::remove_all(dir);
}

TEST(CheckLevelsTest, VerdictsAndSummaries) {
  // Each case is a catalogue, the thumbnails its reader reports, and the verdict, summary and log
  // line expected from them. An empty logged skips the log test.
  struct Case {
    std::string label;
    std::vector<std::shared_ptr<LevelGroup>> groups;
    std::shared_ptr<LevelGroup> daily;
    std::map<std::string, std::string> thumbs;
    bool ok;
    std::string summary;
    std::string logged;  // a line the check must log, with its level
    LogLevel level = LogLevel::Error;
  };
  // Tree's thumbnail carries a folder and still counts as matching in the clean case, so a path in
  // front of the level's name is accepted.
  const std::map<std::string, std::string> good = {{"House", "House"}, {"Tree", "thumbs/Tree"}, {"Duck", "Duck"}};
  // The total counts distinct ids, not listings: the duplicate case lists House, Tree, Tree and
  // Duck and reports 3. A level without a template still counts, so House, Boat and Duck also make
  // 3. A mere warning is enough for a false result, and so is a catalogue with no levels, although
  // that case expects no log line.
  const std::vector<Case> cases = {
      {"clean", {Group("A", {"House", "Tree"})}, Group("Daily", {"Duck"}), good, true,
       "OK 😃\n\nTotal unique levels : 3", ""},
      {"duplicate", {Group("A", {"House", "Tree"}), Group("B", {"Tree"})}, Group("Daily", {"Duck"}), good, false,
       "Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 3",
       "ERROR : Duplicate level Tree from group B already defined in group A"},
      {"daily repeats a level", {Group("A", {"House"})}, Group("Daily", {"House"}), good, false,
       "Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 1",
       "ERROR : Duplicate level House from group Daily already defined in group A"},
      {"thumbnail of another name", {Group("A", {"House"})}, Group("Daily", {"Duck"}),
       {{"House", "Home"}, {"Duck", "Duck"}}, false,
       "Warnings found 😕...\nCheck logs for details.\n\nTotal unique levels : 2",
       "WARNING : level House from group A has a thumbnail name (Home)", LogLevel::Warning},
      {"null thumbnail", {Group("A", {"House"})}, Group("Daily", {"Duck"}), {{"House", ""}, {"Duck", "Duck"}}, false,
       "Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 2",
       "ERROR : level House from group A has a null thumbnail."},
      {"missing template", {Group("A", {"House", "Boat"})}, Group("Daily", {"Duck"}), good, false,
       "Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 3",
       "ERROR : level Boat from group A has no template: no resource named 'Boat'"},
      {"no daily group", {Group("A", {"House"})}, nullptr, good, false,
       "Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 1",
       "ERROR : the catalogue has no daily level group."},
      {"nothing to check", {Group("A", {})}, Group("Daily", {}), good, false,
       "No levels were checked ?\n\nTotal unique levels : 0", ""},
  };
  for (const Case& c : cases) {
    MetaDef meta;
    meta.levelsGroups = c.groups;
    meta.dailyLevelGroup = c.daily;
    // A new capture for each case, so a line logged by an earlier one cannot satisfy this one.
    Engine::LogCapture cap;
    std::string summary;
    EXPECT_EQ(meta.CheckLevels(&summary, Thumbs(c.thumbs)), c.ok) << c.label;
    EXPECT_EQ(summary, c.summary) << c.label;
    if (!c.logged.empty()) {
      EXPECT_TRUE(cap.Contains(c.logged, c.level)) << c.label;
    }
  }
  EXPECT_TRUE(MetaDef::HasFlag(MetaDef::CheckResult::Success | MetaDef::CheckResult::Error, MetaDef::CheckResult::Error));
  EXPECT_FALSE(MetaDef::HasFlag(MetaDef::CheckResult::Warning, MetaDef::CheckResult::Error));
}

TEST_F(LevelCatalogueTest, CheckReadsThumbnailsFromTheTemplates) {
  WriteTemplate("House", "House");
  WriteTemplate("Duck", "Goose");
  MetaDef meta;
  meta.levelsGroups = {Group("A", {"House", "Rocket"})};
  meta.dailyLevelGroup = Group("Daily", {"Duck"});
  Engine::LogCapture cap;
  std::string summary;
  // With no reader passed, the check loads the templates written above and takes the thumbnail
  // from their component.
  EXPECT_FALSE(meta.CheckLevels(&summary));
  EXPECT_TRUE(cap.Contains("ERROR : level Rocket from group A has no template", LogLevel::Error));
  EXPECT_TRUE(cap.Contains("WARNING : level Duck from group Daily has a thumbnail name (Goose)", LogLevel::Warning));
  // House matches its thumbnail, so the check must stay silent about it.
  EXPECT_FALSE(cap.Contains("level House"));
  WriteTemplate("Rocket", "Rocket");
  WriteTemplate("Duck", "Duck");
  // Duck was already read with the Goose thumbnail; unloading makes the second check read the
  // corrected file. The groups are held by meta itself and survive this.
  Engine::Resources::UnloadAll();
  EXPECT_TRUE(meta.CheckLevels(&summary));
  EXPECT_EQ(summary, "OK 😃\n\nTotal unique levels : 3");
}

// The tool runs without the test's stand-in component, so a template here has no thumbnail;
// the clean verdict is covered in process above.
TEST_F(LevelCatalogueTest, ToolPrintsTheSummaryAndFailsOnAFaultyCatalogue) {
  const std::string tool = std::string(VERMELO_BINARY_DIR) + "/vermelo-check-levels";
  // The tool is a separate build target, so its absence skips the test instead of failing it.
  if (!fs::exists(tool)) GTEST_SKIP() << "build the vermelo-check-levels target first";
  Write("records/MetaDef.json", R"({"type": "MetaDef", "levelsGroups": ["A"], "dailyLevelGroup": "Daily"})");
  Write("records/A.json", R"({"type": "LevelGroup", "levels": [{"template": {"template": "House"}}]})");
  Write("records/Daily.json", R"({"type": "LevelGroup", "levels": [{"template": {"template": "Duck"}}]})");
  // House gets a template without components and Duck gets none, so one run covers both the null
  // thumbnail and the missing template.
  Write("templates/House.json", R"({"type": "Template", "root": {"name": "House"}})");
  auto run = [&](const std::string& args, std::string& out) {
    // The shell splits this line, so the paths must hold no spaces. Joining stderr to stdout lets
    // one pipe carry both the log lines and the summary.
    std::string cmd = tool + " --assets " + dir.string() + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    out.clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Reading to the end comes first, so the tool is not cut off while still writing. pclose then
    // waits for it and returns a wait status, from which the exit code has to be extracted.
    return WEXITSTATUS(pclose(p));
  };
  std::string out;
  EXPECT_EQ(run("", out), 1);
  EXPECT_NE(out.find("ERROR : level Duck from group Daily has no template"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR : level House from group A has a null thumbnail."), std::string::npos) << out;
  EXPECT_NE(out.find("Errors found! 😱\nCheck logs for details.\n\nTotal unique levels : 2"), std::string::npos) << out;
  // House is not in this list: its template exists and lacks only the thumbnail.
  EXPECT_NE(out.find("Missing level templates (1): Duck\n"), std::string::npos) << out;
  EXPECT_EQ(run("NoSuchCatalogue", out), 1);
  EXPECT_NE(out.find("cannot load the catalogue NoSuchCatalogue"), std::string::npos) << out;
}
