#include "shell/AppController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "shell/MetaDef.h"
#include "shell/SavedDataTU.h"

namespace fs = std::filesystem;
using Engine::DateTime;
using T = UnlockConditionType;

namespace {

// An empty condition leaves a group or level open; a LEVEL_COUNT condition carries the number of
// completed levels it needs as text.
std::shared_ptr<LevelGroup> Group(const std::string& name, UnlockCondition condition, std::vector<LevelDef> levels) {
  auto g = std::make_shared<LevelGroup>();
  g->name = name;
  g->condition = std::move(condition);
  g->levels = std::move(levels);
  return g;
}

// Stands in for the AR view, the notifications and the snapshot cache, noting each call.
struct Recorder : AppController::ArView, AppController::Notifications, AppController::SnapshotCache {
  // Must point at the fixture's log before any call arrives, as the methods use it unchecked;
  // SetUp does this before a shell exists.
  std::vector<std::string>* log = nullptr;
  void StopAr() override { log->push_back("StopAr"); }
  void HideArIndicator() override { log->push_back("HideArIndicator"); }
  void DismissAllNotifications() override { log->push_back("Dismiss"); }
  void ScheduleNotifications(const ReminderSchedule&) override { log->push_back("Schedule"); }
  void ClearCache() override { log->push_back("ClearCache"); }
};

// The real core with its small three-colour level ("TestLevel", first of the first group),
// a record on disk in a temporary data directory, and every event written to `log`.
class AppControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-app-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    // Drops preferences that an earlier test left in memory, and comes after the data path has
    // changed.
    Engine::PlayerPrefs::Reload();
    recorder.log = &log;

    meta = std::make_shared<MetaDef>();
    meta->levelCurrencyReward = 10;
    // "TestLevel" is the one entry with a real template; the others are known by name alone, which
    // is enough for counting, unlocking and saving. "Later" opens at five completed levels and the
    // group "More" at two.
    meta->levelsGroups = {
        Group("Basics", {}, {LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {}),
                             LevelDef(LevelTemplateRef("Later"), {T::LEVEL_COUNT, "5"})}),
        Group("More", {T::LEVEL_COUNT, "2"}, {LevelDef(LevelTemplateRef("Far"), {})})};
    meta->dailyLevelGroup = Group("Daily", {}, {LevelDef(LevelTemplateRef("D0"), {}),
                                                LevelDef(LevelTemplateRef("D1"), {}),
                                                LevelDef(LevelTemplateRef("D2"), {})});
  }
  void TearDown() override {
    // The daily tests install a clock that captures the fixture, so it has to go before the
    // fixture is destroyed.
    DateTime::SetClock({});
    fs::remove_all(dir);
  }

  // Creates the shell as scene data does: references set before the creation step.
  void CreateShell(const std::function<void(SavedData&)>& prepare = {}) {
    Engine::GameObject* go = world.scene->CreateGameObject("Shell");
    go->SetActive(false);
    saved = go->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    // The prepared record is saved before the app controller is even added, so the controller
    // starts up as if the player had been here before.
    if (prepare) {
      prepare(saved->SavedData());
      saved->SaveData();
    }
    app = go->AddComponent<AppController>();
    app->coreGame = world.core;
    app->savedDataController = saved;
    app->metaDef = meta;
    app->arDirector = &recorder;
    app->notificationSystem = &recorder;
    app->snapshotCache = &recorder;
    go->SetActive(true);
    // Needed because a level update can carry no level: ResetData announces one, logged as
    // "onLevelUpdated none".
    auto name = [](Engine::GameObject* t) { return t ? t->name : std::string("none"); };
    // Listeners are added after activation, so events raised during activation itself are not
    // logged. Start-up's choice between level and gallery comes with the first frame and is
    // logged.
    app->onGameExited.AddListener([this] { log.push_back("onGameExited"); });
    app->onCurrenciesChanged.AddListener([this] { log.push_back("onCurrenciesChanged"); });
    app->onLevelListUpdated.AddListener([this] { log.push_back("onLevelListUpdated"); });
    app->onLevelUpdated.AddListener([this, name](Engine::GameObject* t) {
      // Announced after the save: the file already says so.
      log.push_back("onLevelUpdated " + name(t) + (t && StoredCompleted(t->name) ? " (saved)" : ""));
    });
    app->onGainCurrencyCallback.AddListener([this](ResourceItemType type, std::string item, int32_t amount) {
      log.push_back("onGain " + std::to_string(int(type)) + " " + item + " " + std::to_string(amount));
    });
    app->onDailyScheduleChanged.AddListener([this] { log.push_back("onDailyScheduleChanged"); });
    world.core->onGameStarted.AddListener([this] { log.push_back("core started"); });
  }

  // Loads a separate copy from the file, so gems that were credited in memory but not saved do not
  // count. The -1 for a file that cannot be loaded cannot be mistaken for an empty purse.
  int64_t StoredGems() {
    std::shared_ptr<SavedData> stored;
    if (!Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", stored)) return -1;
    return stored->inventory.GetCount(SavedDataTUType::CURRENCY);
  }
  // What the file on disk says about a level.
  bool StoredCompleted(const std::string& levelId) {
    // A file that cannot be loaded, a level without an entry and an unfinished level all give
    // false.
    std::shared_ptr<SavedData> stored;
    if (!Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", stored)) return false;
    SavedLevelData* level = stored->GetSavedLevelData(levelId);
    return level && level->completed;
  }
  // True when the core has left GS_OFF and its current template is the fixture's small level; a
  // core without a state counts as not playing.
  bool Playing() const {
    auto* s = world.core->CurrentState();
    return s && s != world.core->GS_OFF.get() && world.core->CurrentLevelTemplate.get() == world.levelTemplate;
  }
  // Finishes the level being played through the debug operation and waits for the end spin.
  void FinishLevel() {
    app->CompleteLevel();
    // The assertion leaves just this helper when the core does not reach the end state in time;
    // the calling test carries on.
    ASSERT_TRUE(world.RunUntil([&] { return world.core->CurrentState() == world.core->GS_LEVEL_ENDED.get(); }, 5));
  }

  CoreGameWorld world;
  fs::path dir;
  std::shared_ptr<MetaDef> meta;
  SavedDataController* saved = nullptr;
  AppController* app = nullptr;
  Recorder recorder;
  std::vector<std::string> log;
};

TEST_F(AppControllerTest, NewPlayerIsPutInTheFirstLevelAndEarnsOneRewardPerVisitOfTheGallery) {
  Engine::LogCapture cap;
  CreateShell();
  EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
  world.Frames(1);
  EXPECT_TRUE(cap.Contains("Start-up: new player"));
  EXPECT_TRUE(Playing());
  EXPECT_EQ(log, (std::vector<std::string>{"core started"}));  // never the gallery

  log.clear();
  FinishLevel();
  EXPECT_EQ(log, (std::vector<std::string>{"HideArIndicator", "onLevelUpdated TestLevel (saved)", "onCurrenciesChanged"}));
  EXPECT_TRUE(app->HasPendingLevelRewards());
  EXPECT_EQ(StoredGems(), 10) << "credited in the save that records the level";
  // The shown amount is the balance less the waiting reward: 10 - 10 = 0. It catches up when
  // ApplyPendingLevelRewards hands the reward over.
  EXPECT_EQ(app->GetShownCurrencies(), 0) << "the gallery has yet to count them up";

  // A replay before the gallery takes the waiting reward's place instead of adding one.
  app->Restart();
  EXPECT_TRUE(Playing());
  log.clear();
  FinishLevel();
  // Without onCurrenciesChanged, since finishing the same level again credits nothing and the file
  // stays at 10.
  EXPECT_EQ(log, (std::vector<std::string>{"HideArIndicator", "onLevelUpdated TestLevel (saved)"}));
  EXPECT_EQ(StoredGems(), 10);
  log.clear();
  app->Quit();
  EXPECT_EQ(world.core->CurrentState(), world.core->GS_OFF.get());
  auto reward = app->ApplyPendingLevelRewards();
  ASSERT_TRUE(reward);
  EXPECT_EQ(reward->level.get(), world.levelTemplate->gameObject());
  EXPECT_EQ(reward->currenciesWon, 10);
  // The first call used the reward up, so a second gallery visit has nothing to show.
  EXPECT_FALSE(app->ApplyPendingLevelRewards());
  EXPECT_EQ(app->GetCurrencies(), 10);
  EXPECT_EQ(app->GetShownCurrencies(), 10);
  EXPECT_EQ(log, (std::vector<std::string>{"onGameExited", "StopAr", "onCurrenciesChanged",
                                           "onGain " + std::to_string(int(ResourceItemType::Level)) + " TestLevel 10"}));
  EXPECT_EQ(StoredGems(), 10);
}

// The game killed between a level's end and the gallery: started again (twice), the record
// holds the gems once, and the first gallery still shows them arriving.
TEST_F(AppControllerTest, AGameKilledBeforeTheGalleryKeepsTheGemsAndShowsThemOnce) {
  CreateShell();
  world.Frames(1);
  FinishLevel();
  // The first run finds the reward still waiting and applies it. The second run shows that this
  // was saved too: the balance is still 10, but nothing is pending and the shown amount is 10 from
  // the start.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("started again, run " + std::to_string(run));
    // A new process: the record and the preferences are read from their files again.
    Engine::PlayerPrefs::Reload();
    Engine::GameObject* go = world.scene->CreateGameObject("Restarted");
    go->SetActive(false);
    // A second record controller on the same file stands for the new process; the first one keeps
    // its own copy in memory and is not used again.
    auto* record = go->AddComponent<SavedDataController>();
    record->dataPath = "player.json";
    auto* restarted = go->AddComponent<AppController>();
    restarted->coreGame = world.core;
    restarted->savedDataController = record;
    restarted->metaDef = meta;
    go->SetActive(true);
    world.Frames(1);
    EXPECT_EQ(restarted->GetCurrencies(), 10);
    EXPECT_EQ(restarted->HasPendingLevelRewards(), run == 1);
    EXPECT_EQ(restarted->GetShownCurrencies(), run == 1 ? 0 : 10);
    auto reward = restarted->ApplyPendingLevelRewards();
    ASSERT_EQ(reward.has_value(), run == 1);
    if (reward) {
      EXPECT_EQ(reward->level.get(), world.levelTemplate->gameObject()) << "the icons fly from the level's tile";
      EXPECT_EQ(reward->currenciesWon, 10);
    }
    EXPECT_EQ(StoredGems(), 10);
  }
}

TEST_F(AppControllerTest, ReturningPlayerGoesToTheGalleryDuringStartUp) {
  Engine::LogCapture cap;
  CreateShell([](SavedData& d) { d.AddSavedLevelData(std::make_shared<SavedLevelData>("TestLevel"))->completed = true; });
  world.Frames(1);
  EXPECT_TRUE(cap.Contains("Start-up: returning player, showing the gallery"));
  EXPECT_EQ(log, (std::vector<std::string>{"onGameExited", "StopAr"}));
  EXPECT_EQ(world.core->CurrentState(), world.core->GS_OFF.get());
  // Further frames must not announce the gallery a second time.
  world.Frames(3);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(AppControllerTest, TryStartLevelStartsOnlyOpenLevels) {
  CreateShell([](SavedData& d) { d.AddSavedLevelData(std::make_shared<SavedLevelData>("TestLevel"))->completed = true; });
  world.Frames(1);
  int started = 0;
  // The record holds one completed level out of the five needed, so the callback is not run and
  // the core stays off.
  app->TryStartLevel(meta->levelsGroups[0]->levels[1], [&] { ++started; });  // needs 5 completed levels
  EXPECT_EQ(started, 0);
  EXPECT_EQ(world.core->CurrentState(), world.core->GS_OFF.get());
  app->TryStartLevel(meta->levelsGroups[0]->levels[0], [&] { ++started; });
  // The callback has run by the time TryStartLevel returns; no frame is needed in between.
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(Playing());
}

TEST_F(AppControllerTest, ResetForgetsEverythingInsideTheDataDirectoryOnly) {
  // A sibling of the data directory, filled with files that a deletion following links would
  // destroy.
  fs::path outside = fs::temp_directory_path() / ("vermelo-app-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside / "deep");
  std::ofstream(outside / "keep.png") << "x";
  std::ofstream(outside / "deep" / "keep.png") << "x";

  struct Case { const char* name; bool snapshotsIsLink; };
  for (Case c : {Case{"a snapshot directory with a link inside", false}, Case{"a snapshot directory that is a link", true}}) {
    SCOPED_TRACE(c.name);
    fs::path snapshots = dir / "snapshots";
    // remove_all deletes a symbolic link itself and not what it points to, so clearing up after
    // one case leaves the outside files alone.
    fs::remove_all(snapshots);
    if (c.snapshotsIsLink) {
      fs::create_directory_symlink(outside, snapshots);
    } else {
      fs::create_directories(snapshots / "sub");
      std::ofstream(snapshots / "sub" / "a.png") << "png";
      // One link to a directory and one to a file, since a recursive delete could go wrong on
      // either.
      fs::create_directory_symlink(outside / "deep", snapshots / "sub" / "elsewhere");
      fs::create_symlink(outside / "keep.png", snapshots / "b.png");
    }
    Engine::PlayerPrefs::SetInt("someSetting", 3);

    // The shell is made in the first case and used again in the second, where the reset of the
    // first case has already put the player back into the first level.
    if (!app) CreateShell();
    world.Frames(1);
    FinishLevel();  // its reward waits for a gallery that never comes
    app->WinCurrencies(50);
    app->Quit();
    log.clear();

    app->ResetData();
    EXPECT_FALSE(app->HasPendingLevelRewards()) << "no reward for the forgotten game";
    // The cleared balance is announced first and the level list last. The "none" in between means
    // that no single level is named.
    EXPECT_EQ(log, (std::vector<std::string>{"onCurrenciesChanged", "ClearCache", "onLevelUpdated none",
                                             "onLevelListUpdated"}));
    // symlink_status looks at the link itself. A plain exists(snapshots) would follow it and could
    // report a leftover link with a missing target as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(snapshots)));
    EXPECT_TRUE(fs::exists(outside / "keep.png"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep.png"));
    EXPECT_TRUE(fs::exists(dir / "player.json"));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("someSetting"));
    EXPECT_EQ(app->GetCurrencies(), 0);
    EXPECT_EQ(app->GetCompletedLevelCount(), 0);
    EXPECT_FALSE(StoredCompleted("TestLevel"));
    // ResetData leaves the core idle; the following frame starts the first level, as it does for a
    // new player.
    EXPECT_FALSE(Playing());  // the first level waits one frame
    world.Frames(1);
    EXPECT_TRUE(Playing());
  }
  fs::remove_all(outside);
}

TEST_F(AppControllerTest, DebugOperations) {
  CreateShell([](SavedData& d) { d.AddSavedLevelData(std::make_shared<SavedLevelData>("TestLevel"))->completed = true; });
  world.Frames(1);
  log.clear();
  app->Rich();
  EXPECT_EQ(app->GetCurrencies(), 100000);
  app->Poor();
  EXPECT_EQ(app->GetCurrencies(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"onCurrenciesChanged", "onCurrenciesChanged"}));

  log.clear();
  bool savedWhenAnnounced = false;
  // Reads the file from inside the event, which shows that the save was finished before the
  // announcement rather than some time later.
  app->onLevelListUpdated.AddListener([&] { savedWhenAnnounced = StoredCompleted("Far"); });
  app->CompleteAllLevels();
  // One event covers the whole batch instead of one for each level.
  EXPECT_EQ(log, (std::vector<std::string>{"onLevelListUpdated"}));
  EXPECT_TRUE(savedWhenAnnounced) << "the list event follows the save";
  for (const char* id : {"TestLevel", "Later", "Far"}) EXPECT_TRUE(StoredCompleted(id)) << id;
  // Daily levels are outside the batch, so the count is three: "TestLevel", "Later" and "Far".
  EXPECT_FALSE(StoredCompleted("D0"));
  EXPECT_EQ(app->GetCompletedLevelCount(), 3);

  // The debug completion goes through the core's end of game like a played one.
  app->TryStartLevel(meta->levelsGroups[0]->levels[0]);
  FinishLevel();
  EXPECT_TRUE(app->HasPendingLevelRewards());
}

TEST_F(AppControllerTest, PauseSchedulesRemindersOnlyOnceAskedAndResumeDismissesThem) {
  Engine::LogCapture cap;
  CreateShell();
  log.clear();
  struct Step { bool asked; bool paused; std::vector<std::string> expected; };
  // Reminders are scheduled when the app is paused and permission has been asked for; pausing
  // without that does nothing. Resuming dismisses notifications in both cases.
  for (const Step& s : {Step{false, true, {}}, Step{true, true, {"Schedule"}}, Step{true, false, {"Dismiss"}},
                        Step{false, false, {"Dismiss"}}}) {
    // Set straight on the record in memory, which the controller reads at the moment of the pause.
    saved->SavedData().hasAskedNotificationPermission = s.asked;
    log.clear();
    world.scene->SendApplicationPause(s.paused);
    EXPECT_EQ(log, s.expected) << s.asked << s.paused;
  }
  EXPECT_TRUE(cap.Contains("OnApplicationPause true"));
  EXPECT_TRUE(cap.Contains("OnApplicationPause false"));
}

// ---- daily schedule ----

class DailyScheduleTest : public AppControllerTest {
protected:
  // The base fixture provides the directory and levels, and the clock is replaced before the shell
  // is created so that no real time reaches the schedule. No frame is run, so no level starts.
  void SetUp() override {
    AppControllerTest::SetUp();
    DateTime::SetClock([this] { return now; });
    CreateShell();
  }
  // The clock reads this on each call, so a test moves time by assigning to it.
  int64_t now = DateTime::FromCivil(2024, 1, 1, 21, 30);  // a Monday
};

TEST_F(DailyScheduleTest, OpensOneLevelPerDayFromTheFirstQuery) {
  const int64_t install = now;
  const int64_t day = DateTime::TicksPerDay, hour = DateTime::TicksPerHour;
  EXPECT_EQ(app->GetInstallDateTime(), install);
  EXPECT_EQ(saved->LoadData()->installDate, install);  // recorded and saved at the first query
  // `open` is what the gallery shows of the three daily levels; the available count adds it to
  // the open group's two levels.
  struct Case { const char* when; int64_t at; double days; int32_t maxIndex; int32_t doable; int32_t open; int64_t next; };
  // The index is whole days since install, truncated toward zero, and the next level opens at
  // install + (index + 1) days. The open count is index + 1 held between 0 and 3. Half a day back,
  // -0.5 truncates to 0 and one level stays open; two days back, the index is -2, nothing is open
  // and the next opening is install - 1 day. Midnight plays no part: Tuesday 09:00 is 11.5 hours
  // in and still index 0.
  const std::vector<Case> cases = {
      {"at once", install, 0, 0, 0, 1, install + day},
      {"Tuesday 09:00", DateTime::FromCivil(2024, 1, 2, 9, 0), 11.5 / 24, 0, 0, 1, install + day},
      {"exactly 24 h", install + day, 1, 1, 1, 2, install + 2 * day},
      {"2.5 days", install + 2 * day + 12 * hour, 2.5, 2, 2, 3, install + 3 * day},
      {"ten days, three daily levels", install + 10 * day, 10, 10, 3, 3, install + 11 * day},
      {"clock half a day back", install - 12 * hour, -0.5, 0, 0, 1, install + day},
      {"clock two days back", install - 2 * day, -2, -2, -2, 0, install - day},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    now = c.at;
    EXPECT_DOUBLE_EQ(app->GetTotalDailyDays(), c.days);
    EXPECT_EQ(app->GetMaxDailyLevelIndex(), c.maxIndex);
    // The doable count is the index capped at the three daily levels, with no lower bound: day ten
    // gives 3, but two days back gives -2.
    EXPECT_EQ(app->GetTotalDailyDoableCount(), c.doable);
    EXPECT_EQ(app->GetOpenDailyLevelCount(), c.open);
    EXPECT_EQ(app->GetAvailableLevelCount(), 2 + c.open);
    EXPECT_EQ(app->GetNextDailyUnlockDateTime(), c.next);
    EXPECT_EQ(app->GetDailyStartTime(), install);
  }
}

TEST_F(DailyScheduleTest, DebugOperationsMoveTheInstallDate) {
  // The first query fixes the install date at the current time, before the clock moves on.
  app->GetInstallDateTime();
  now += 3 * DateTime::TicksPerHour;
  log.clear();
  // Adding install days moves the date back, so 3 hours plus one day have passed and the index is
  // 27 / 24 = 1.
  app->AddInstallDays(1);
  EXPECT_EQ(app->GetMaxDailyLevelIndex(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"onDailyScheduleChanged"}));
  EXPECT_EQ(saved->LoadData()->installDate, app->GetInstallDateTime());

  // The install date shifts so that the next opening is five minutes away, without changing the
  // index: 47 hours 55 minutes since install is still day 1, and five minutes later it is exactly
  // 48 hours, day 2.
  app->NewDailyInMinutes(5);
  EXPECT_EQ(app->GetMaxDailyLevelIndex(), 1);
  EXPECT_EQ(app->GetNextDailyUnlockDateTime(), now + 5 * DateTime::TicksPerMinute);
  now += 5 * DateTime::TicksPerMinute;
  EXPECT_EQ(app->GetMaxDailyLevelIndex(), 2);
  EXPECT_EQ(app->GetAvailableLevelCount(), 2 + 3);  // the open group's two levels and daily levels 0 to 2
}

// Moved as far as the debug panel can move it, the install date stays a date-time and the
// schedule's sums stay in range (they used to wrap to dates thousands of years off).
TEST_F(DailyScheduleTest, TheInstallDateMovedToTheEndsStaysInTheCalendar) {
  // The last valid tick is the one just before the year 10000.
  ASSERT_EQ(DateTime::FromCivil(10000, 1, 1) - 1, DateTime::MaxTicks);
  const int64_t day = DateTime::TicksPerDay;
  struct Case { const char* move; std::function<void()> apply; int64_t install; };
  // A positive move pushes the date into the past, where it stops at tick 1; a negative one pushes
  // it into the future, where it stops at MaxTicks. The extremes of the integer types also cover
  // overflow in the multiplication and the negation.
  const std::vector<Case> cases = {
      {"AddInstallDays(INT32_MAX)", [&] { app->AddInstallDays(std::numeric_limits<int32_t>::max()); }, 1},
      {"AddInstallDays(INT32_MIN)", [&] { app->AddInstallDays(std::numeric_limits<int32_t>::min()); }, DateTime::MaxTicks},
      {"AddInstalTimeSpan(INT64_MAX)", [&] { app->AddInstalTimeSpan(std::numeric_limits<int64_t>::max()); }, 1},
      {"AddInstalTimeSpan(INT64_MIN)", [&] { app->AddInstalTimeSpan(std::numeric_limits<int64_t>::min()); }, DateTime::MaxTicks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    // Puts the date back to now so that a case does not start from the end the previous one
    // reached.
    saved->SavedData().installDate = now;
    c.apply();
    const int64_t install = app->GetInstallDateTime();
    EXPECT_EQ(install, c.install);
    EXPECT_GE(install, 1);
    EXPECT_LE(install, DateTime::MaxTicks);
    EXPECT_EQ(saved->LoadData()->installDate, install) << "saved as it is";
    // The next daily level opens within two days from now, whichever way the date went (with
    // the start ahead of the clock, the day count truncates toward zero).
    const int64_t next = app->GetNextDailyUnlockDateTime();
    EXPECT_GT(next, now);
    // Two days is the bound because of the truncation. With the start 2.5 days ahead the index is
    // -2, and the next opening is start - 1 day, 1.5 days from now.
    EXPECT_LE(next, now + 2 * day);
  }
}

// Gems at the top of the range: a won level and the debug panel's Rich leave them there.
TEST_F(AppControllerTest, GemsAtTheTopOfTheRangeStayThere) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  // Five below the maximum, so that the reward of 10 would overflow if it were simply added.
  CreateShell([max](SavedData& d) { d.inventory.SetCount(SavedDataTUType::CURRENCY, max - 5); });
  world.Frames(1);
  FinishLevel();
  EXPECT_EQ(StoredGems(), max);
  // The whole reward of 10 is held back from the clamped balance, although just 5 of it fitted;
  // the shown amount is therefore lower than the starting max - 5 until the reward is applied.
  EXPECT_EQ(app->GetShownCurrencies(), max - 10);
  app->Rich();
  EXPECT_EQ(app->GetCurrencies(), max);
  app->Quit();
  auto reward = app->ApplyPendingLevelRewards();
  ASSERT_TRUE(reward);
  EXPECT_EQ(app->GetShownCurrencies(), max);
}

}  // namespace

namespace {

// A scene whose controller lost its record reference still plays and keeps progress.
TEST(AppControllerWithoutRecord, FallsBackToTheDefaultFileInsteadOfCrashing) {
  // The directory is not created here, so finding player.json at the end also shows that saving
  // creates it.
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-norecord-" + std::to_string(::getpid()));
  Engine::Application::SetPersistentDataPath(dir.string());
  Engine::Time::Reset();
  Engine::LogCapture log;
  {
    // The inner scope destroys the scene and its controller before the file is looked for and the
    // directory removed.
    Engine::Scene scene;
    auto* go = scene.CreateGameObject("App");
    go->SetActive(false);
    auto* app = go->AddComponent<AppController>();
    // The record reference is left unset on purpose, and so is the core; the level definitions
    // come from the bundled resources.
    app->metaDef = Engine::Resources::Load<MetaDef>("MetaDef");
    go->SetActive(true);
    scene.Frame(0.02f);
    scene.Frame(0.02f);
    EXPECT_TRUE(log.Contains("has no saved data controller", Engine::LogLevel::Error));
    EXPECT_EQ(app->GetCompletedLevelCount(), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "player.json"));
  std::filesystem::remove_all(dir);
}

}  // namespace
