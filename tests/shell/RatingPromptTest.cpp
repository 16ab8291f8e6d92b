/*
 * Checks when the player is asked for a rating and where accepting leads. The first fixture drives
 * an AppController through completed levels and compares the remembered ask in memory with the one
 * in the save file. The second gives a RatingManager a list of platform addresses and catches what
 * it opens. The last test reads the bundled rating record and the parsing of platform names.
 * Platform and address handler are process-wide, so the second fixture saves them in SetUp and
 * restores them in TearDown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "shell/MetaDef.h"
#include "toolkit/data/PersitantDataUtils.h"
#include "toolkit/rating/RatingManager.h"

namespace fs = std::filesystem;
using Engine::RuntimePlatform;
using Kesto::Toolkit::RatingConf;
using Kesto::Toolkit::RatingManager;
using Kesto::Toolkit::RatingPlatformConf;

namespace {

// A shell over a catalogue of twenty plain levels ("L0".."L19"), asking for a rating from 3
// completed levels and again every 5; the record lives in a temporary data directory. No frame
// runs, so the start-up never tries to play.
class RatingRulesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    dir = fs::temp_directory_path() / ("vermelo-rating-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    // The preferences are read again after the data path has changed, so values from the earlier
    // directory do not carry over.
    Engine::PlayerPrefs::Reload();

    auto meta = std::make_shared<MetaDef>();
    meta->askRateMinLevel = 3;
    meta->askRateAgainDeltaLevel = 5;
    auto group = std::make_shared<LevelGroup>();
    group->name = "All";
    for (int i = 0; i < 20; ++i) group->levels.push_back(LevelDef(LevelTemplateRef("L" + std::to_string(i)), {}));
    meta->levelsGroups = {group};

    Engine::GameObject* go = scene.CreateGameObject("Shell");
    // The object stays inactive until the save component, its path and the catalogue are assigned,
    // so start-up finds them all.
    go->SetActive(false);
    saved = go->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    app = go->AddComponent<AppController>();
    app->savedDataController = saved;
    app->metaDef = meta;
    go->SetActive(true);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Completes the levels in order, using the current count as the next index: with 3 done, the
  // next is L3. It can only move forward, and a target already reached does nothing. The catalogue
  // ends at L19, so 20 is the highest useful target.
  void CompleteUpTo(int count) {
    while (app->GetCompletedLevelCount() < count) app->LevelComplete("L" + std::to_string(app->GetCompletedLevelCount()));
  }
  // Reads the file and not the live object, which shows whether a change was saved. A failed load
  // gives 12345, a value no test expects, so it cannot pass for a real answer.
  int32_t StoredRateAskedLevel() {
    std::shared_ptr<SavedData> stored;
    if (!Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", stored)) return 12345;
    return stored->rateAskedLevel;
  }

  Engine::Scene scene;
  fs::path dir;
  SavedDataController* saved = nullptr;
  AppController* app = nullptr;
};

TEST_F(RatingRulesTest, AsksFromTheMinimumThenAgainAfterTheDeltaAndTheAskIsSaved) {
  // -1 stands for a player who has not been asked yet; the minimum of 3 applies then, not the
  // delta.
  EXPECT_EQ(saved->SavedData().rateAskedLevel, -1);
  for (int count = 0; count <= 2; ++count) {
    CompleteUpTo(count);
    EXPECT_FALSE(app->ShouldAskRate()) << count;
  }
  CompleteUpTo(3);
  EXPECT_TRUE(app->ShouldAskRate());
  // Records the completed count at the time of asking and saves it at once. Asked at 3 with a
  // delta of 5, the next ask is due at 8, so 3 to 7 stay quiet.
  app->RateAsked();
  EXPECT_EQ(StoredRateAskedLevel(), 3);
  for (int count = 3; count <= 7; ++count) {
    CompleteUpTo(count);
    EXPECT_FALSE(app->ShouldAskRate()) << count;
  }
  CompleteUpTo(8);
  EXPECT_TRUE(app->ShouldAskRate());
  // Declined at 10: the next ask waits for 15.
  CompleteUpTo(10);
  // The delta runs from the latest ask, not from when it first became due: the prompt was possible
  // at 8 but was made at 10, so 10 + 5 = 15.
  app->RateAsked();
  CompleteUpTo(14);
  EXPECT_FALSE(app->ShouldAskRate());
  CompleteUpTo(15);
  EXPECT_TRUE(app->ShouldAskRate());
}

TEST_F(RatingRulesTest, AcceptingStopsThePromptForGoodAndReachesTheFileWithTheNextSave) {
  CompleteUpTo(3);
  app->RateAsked();
  app->RateAccepted();
  // -2 marks an accepted rating and replaces the count of the last ask.
  EXPECT_EQ(saved->SavedData().rateAskedLevel, -2);
  EXPECT_EQ(StoredRateAskedLevel(), 3);  // not saved by itself
  CompleteUpTo(4);
  // Completing a level saves the whole record, and that carries the -2 to the file.
  EXPECT_EQ(StoredRateAskedLevel(), -2);
  // 20 is well past 3 + 5 = 8, so a quiet prompt here comes from the -2 and not from the delta.
  CompleteUpTo(20);
  EXPECT_FALSE(app->ShouldAskRate());
}

TEST_F(RatingRulesTest, AnAskedCountAtTheTopOfTheRangeDoesNotWrapIntoAskingEveryTime) {
  CompleteUpTo(3);
  // Adding the delta in 32 bits would overflow: 2147483646 + 5 wraps to a negative number, and the
  // 3 completed levels would then count as enough.
  saved->SavedData().rateAskedLevel = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_FALSE(app->ShouldAskRate());
}

// Every address opened goes to `opened` instead of the system's handler.
class RatingManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    previousPlatform = Engine::Application::platform();
    // SetUrlHandler returns the handler it replaces. The new one captures this fixture, so it must
    // not outlive the test.
    previousHandler = Engine::Application::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });
  }
  void TearDown() override {
    Engine::Application::SetPlatform(previousPlatform);
    Engine::Application::SetUrlHandler(previousHandler);
  }
  // Sets the configuration while the object is inactive, so the manager has it when it wakes. The
  // scene owns the manager, and the returned pointer is good for as long as its object lives.
  RatingManager* Create(std::shared_ptr<RatingConf> conf) {
    Engine::GameObject* go = scene.CreateGameObject("Rating");
    go->SetActive(false);
    auto* manager = go->AddComponent<RatingManager>();
    manager->conf = std::move(conf);
    go->SetActive(true);
    return manager;
  }

  Engine::Scene scene;
  std::vector<std::string> opened;
  RuntimePlatform previousPlatform{};
  Engine::Application::UrlHandler previousHandler;
};

TEST_F(RatingManagerTest, OpensTheFirstEntryOfTheRunningPlatformOrLogsWhenThereIsNone) {
  auto conf = std::make_shared<RatingConf>();
  // Android appears twice on purpose: the first entry must win, so the order of the list matters.
  // Windows is left out to reach the case without an entry.
  conf->platformsConf = {{RuntimePlatform::Android, "market://details?id=first"},
                         {RuntimePlatform::IPhonePlayer, "itms-apps://itunes.apple.com/app/id1"},
                         {RuntimePlatform::Android, "market://details?id=second"},
                         {RuntimePlatform::LinuxPlayer, "https://vermelo.example/rate"}};
  RatingManager* manager = Create(conf);
  struct Case {
    RuntimePlatform platform;
    const char* url;  // null: no entry
  };
  for (const Case& c : {Case{RuntimePlatform::Android, "market://details?id=first"},
                        Case{RuntimePlatform::IPhonePlayer, "itms-apps://itunes.apple.com/app/id1"},
                        Case{RuntimePlatform::LinuxPlayer, "https://vermelo.example/rate"},
                        Case{RuntimePlatform::WindowsPlayer, nullptr}}) {
    SCOPED_TRACE(Engine::Application::PlatformName(c.platform));
    // The list is shared by all the cases, so an address from the case before must not be left in
    // it.
    opened.clear();
    Engine::Application::SetPlatform(c.platform);
    Engine::LogCapture cap;
    EXPECT_EQ(manager->OpenRating(), c.url != nullptr);
    EXPECT_EQ(opened, c.url ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    EXPECT_EQ(cap.Contains("OpenRating called but no conf defined for current platform."), c.url == nullptr);
  }
}

TEST_F(RatingManagerTest, AnAddressThePlatformRefusesIsNoSuccess) {
  auto conf = std::make_shared<RatingConf>();
  // The platform has an entry, so the lookup succeeds; it is the file: address that is turned
  // down. The result must be false and the handler must not be reached.
  conf->platformsConf = {{RuntimePlatform::LinuxPlayer, "file:///etc/passwd"}};
  Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  EXPECT_FALSE(Create(conf)->OpenRating());
  EXPECT_TRUE(opened.empty());
}

TEST_F(RatingManagerTest, TryOpenRatingGoesThroughTheInstanceOrLogsWithoutOne) {
  // The message can only be checked while no instance exists, so this half is skipped if one is
  // already there.
  if (!RatingManager::HasInstance()) {
    Engine::LogCapture cap;
    RatingManager::TryOpenRating();
    EXPECT_TRUE(cap.Contains("TryOpenRating but there is not RatingManager instance in the scene."));
  }
  auto conf = std::make_shared<RatingConf>();
  conf->platformsConf = {{RuntimePlatform::LinuxPlayer, "https://vermelo.example/rate"}};
  Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
  // The returned pointer is not needed: creating the manager makes it the instance that the static
  // call finds.
  Create(conf);
  RatingManager::TryOpenRating();
  EXPECT_EQ(opened, std::vector<std::string>{"https://vermelo.example/rate"});
}

TEST(RatingConfTest, BundledRecordHasAnEntryForEveryPlatformAndNamesAreChecked) {
  // The record is read from the project's asset directory, so the test covers the data that ships
  // and not a copy made here.
  Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
  auto conf = Engine::Resources::Load<RatingConf>("RatingConf");
  ASSERT_TRUE(conf);
  for (RuntimePlatform p : {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXPlayer,
                            RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    const RatingPlatformConf* entry = conf->Find(p);
    ASSERT_TRUE(entry) << Engine::Application::PlatformName(p);
    // OpenRating returns false for an address the platform refuses, so a bundled one that fails
    // this check would leave the rating button without effect.
    EXPECT_TRUE(Engine::Application::IsSafeUrl(entry->ratingUrl)) << entry->ratingUrl;
  }

  // Names and numbers both read; a platform of neither kind is refused with the member named.
  for (const char* text : {R"({"platform": "IPhonePlayer"})", R"({"platform": 4})"}) {
    Engine::Json j = Engine::Json::parse(text);
    Engine::Archive ar(j, true, nullptr);
    RatingPlatformConf entry;
    entry.Fields(ar);
    EXPECT_EQ(entry.platform, RuntimePlatform::IPhonePlayer) << text;
  }
  // An unknown name and a number outside the list both have to throw, rather than leave the entry
  // on its default platform.
  for (const char* text : {R"({"platform": "Amiga"})", R"({"platform": 9})"}) {
    Engine::Json j = Engine::Json::parse(text);
    Engine::Archive ar(j, true, nullptr);
    RatingPlatformConf entry;
    EXPECT_THROW(entry.Fields(ar), Engine::SerializationError) << text;
  }
}

}  // namespace
