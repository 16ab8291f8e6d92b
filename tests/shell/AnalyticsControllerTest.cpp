/*
 * Plays levels through the real game core and app controller and checks which analytics events end
 * up on disk. The fixture wires the components on an inactive object, activates it, and points the
 * data path at a temporary directory. Events() then reads the client's log file back as short
 * strings, so a test compares an exact, ordered list. Between stages the test deletes the log, so
 * each list holds just what happened since.
 */
#include "shell/AnalyticsController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "engine/assets/Archive.h"
#include "engine/platform/Application.h"
#include "engine/services/analytics/AnalyticsClient.h"
#include "shell/AppController.h"

namespace fs = std::filesystem;

namespace {

// An empty condition leaves the group open, as for "Basics"; a CURRENCY condition carries its
// price as text.
std::shared_ptr<LevelGroup> Group(const std::string& name, UnlockCondition condition, std::vector<LevelDef> levels) {
  auto g = std::make_shared<LevelGroup>();
  g->name = name;
  g->condition = std::move(condition);
  g->levels = std::move(levels);
  return g;
}

// The real core and app controller with the analytics component, as the game scene wires them.
class AnalyticsControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps runs that overlap apart, and leftovers are wiped first because an old
    // player.json would turn the new player into a returning one.
    dir = fs::temp_directory_path() / ("vermelo-analyticsctl-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    auto meta = std::make_shared<MetaDef>();
    meta->levelCurrencyReward = 10;
    meta->levelsGroups = {
        Group("Basics", {}, {LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {})}),
        Group("More", {UnlockConditionType::CURRENCY, "300"}, {LevelDef(LevelTemplateRef("Far"), {})})};
    meta->dailyLevelGroup = Group("Daily", {}, {});

    Engine::GameObject* go = world.scene->CreateGameObject("Shell");
    // Held inactive while the references are filled in, so that the components start with all of
    // them set once SetActive(true) is called.
    go->SetActive(false);
    auto* saved = go->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    app = go->AddComponent<AppController>();
    app->coreGame = world.core;
    app->savedDataController = saved;
    app->metaDef = meta;
    go->AddComponent<AnalyticsController>()->app = app;
    go->SetActive(true);
  }
  void TearDown() override {
    // The client is shut down before the directory that holds its log is removed.
    Engine::AnalyticsClient::Shutdown();
    fs::remove_all(dir);
  }

  // Each line as "kind what", after checking it carries nothing but the reported fields.
  std::vector<std::string> Events() {
    static const std::set<std::string> allowed = {"status", "progression01", "progression02", "eventId", "value",
                                                  "flow", "currency", "amount", "itemType", "itemId"};
    std::vector<std::string> out;
    std::ifstream in(dir / "analytics" / "events.jsonl");
    for (std::string line; std::getline(in, line);) {
      Engine::Json j = Engine::Json::parse(line);
      // The checks in this helper are EXPECT, since ASSERT contains a plain return and does not
      // compile in a function that returns a value.
      EXPECT_EQ(j.size(), 3u) << line;  // time, kind, fields
      EXPECT_TRUE(j["time"].is_string());
      std::string text = j["kind"].get<std::string>();
      for (auto& [key, value] : j["fields"].items()) {
        EXPECT_TRUE(allowed.count(key)) << line;
        // Values are joined in the order the record holds them, so flow, currency, amount,
        // itemType and itemId read as "Source Gems 10.0 Level TestLevel". Strings go in without
        // quotes, while dump() writes a float of ten as "10.0".
        text += " " + (value.is_string() ? value.get<std::string>() : value.dump());
      }
      out.push_back(text);
    }
    return out;
  }
  // CompleteLevel only starts the ending; the core needs further frames to reach GS_LEVEL_ENDED,
  // and the wait gives up at the limit of 5. A failed wait leaves this helper, not the test that
  // called it.
  void FinishLevel() {
    app->CompleteLevel();
    ASSERT_TRUE(world.RunUntil([&] { return world.core->CurrentState() == world.core->GS_LEVEL_ENDED.get(); }, 5));
  }

  CoreGameWorld world;
  fs::path dir;
  AppController* app = nullptr;
};

TEST_F(AnalyticsControllerTest, APlayedLevelReportsItsProgressColourUseAndGems) {
  world.Frames(2);  // a new player is put in the first level
  ASSERT_EQ(world.core->CurrentLevelTemplate.get(), world.levelTemplate);
  FinishLevel();
  app->Quit();
  // The "resource Source" line belongs to this step: the reward is reported when it is applied
  // after quitting, which puts it last in the list.
  app->ApplyPendingLevelRewards();
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "progression Start game TestLevel",
                          "progression Complete game TestLevel",
                          "progression Complete level TestLevel",
                          "design CompletedLevelCount 1.0",  // counts the level just finished
                          "design level_color_group_end_without_modification",
                          "resource Source Gems 10.0 Level TestLevel",
                      }));

  // A replay with three colour changes reports the change once and no end without one.
  fs::remove(dir / "analytics" / "events.jsonl");
  app->TryStartLevel(app->metaDef->levelsGroups[0]->levels[0]);
  world.Frames(1);
  // The count stays at 1.0 below because the same level is finished again. There is no gems line
  // either, as no reward is applied after this replay.
  for (int i = 0; i < 3; ++i) world.core->ChangeColorGroup(world.core->CurrentLevelInstance->colorGroups[1].get());
  FinishLevel();
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "progression Start game TestLevel",
                          "design level_color_group_modified",
                          "progression Complete game TestLevel",
                          "progression Complete level TestLevel",
                          "design CompletedLevelCount 1.0",
                      }));

  // The log is deleted while the client is running, so the check relies on the next event creating
  // the file again.
  fs::remove(dir / "analytics" / "events.jsonl");
  // With the 10 gems from the level the balance is 310, enough for the price of 300. The grant
  // itself is not expected in the log, just the spending.
  app->WinCurrencies(300);
  ASSERT_TRUE(app->TryUnlockLevelGroupWithCurrency(*app->metaDef->levelsGroups[1]));
  EXPECT_EQ(Events(), std::vector<std::string>{"resource Sink Gems 300.0 LevelGroup More"});
}

}  // namespace
