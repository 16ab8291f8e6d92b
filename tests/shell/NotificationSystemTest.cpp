/*
 * Checks which reminders end up queued, shown or stored when the game goes to the background and
 * returns, and how the permission question gates them. Most tests fill the fixture's `meta` with
 * reminders and then call CreateShell, which writes a save and starts the app controller and the
 * notifier. SendApplicationPause(true) then makes the app fill the manager's queue, and
 * SendApplicationPause(false) empties it. Time comes from the fixture's `now`, so a test moves the
 * calendar by assigning it before the next pause. One test skips the controller and hands the
 * notifier a ReminderSchedule directly, and another loads the Game scene.
 */
#include "shell/NotificationSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Screen.h"
#include "engine/services/notifications/GameNotificationsManager.h"
#include "engine/services/notifications/NotificationPermission.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "shell/NotificationReminder.h"
#include "toolkit/localization/LocalizationManager.h"

namespace fs = std::filesystem;
using Engine::DateTime;

namespace {

std::shared_ptr<LevelGroup> Group(const std::string& name, std::vector<LevelDef> levels) {
  auto g = std::make_shared<LevelGroup>();
  g->name = name;
  g->levels = std::move(levels);
  return g;
}

// The name also builds the text keys, so a queued title tells which reminder it came from. An
// empty icon is a case of its own: the queued notification then carries "icon_notification".
std::shared_ptr<NotificationReminder> Delay(const std::string& name, int32_t seconds, std::string icon = {}) {
  auto r = std::make_shared<NotificationReminder>();
  r->resourceName = name;
  r->titleKey = "title_" + name;
  r->bodyKey = "body_" + name;
  r->smallIcon = std::move(icon);
  r->delayInSecondsToShowNotification = seconds;
  return r;
}

// The count n says how many daily levels have to open before the reminder is due: 1 means the next
// one, 2 the one after it. A count of 0 is a bad configuration that one test passes on purpose.
std::shared_ptr<NotificationReminder> Daily(const std::string& name, int32_t n) {
  auto r = Delay(name, 99999);  // the delay is not used for these
  r->setDateToNextDaily = true;
  r->numberOfNewUnlockedDailiesBeforeShowing = n;
  return r;
}

// A returning player (the test level is completed, so start-up shows the gallery) with five
// daily levels, the clock under the test's control, and the notification object of the scene.
class NotificationSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    dir = fs::temp_directory_path() / ("vermelo-notif-" + std::to_string(::getpid()));
    // Files from an earlier run with the same id would be read as the player's save, so the
    // directory starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    // The lambda reads `now` at each call, so assigning the member is enough to move the clock for
    // code that is already running.
    DateTime::SetClock([this] { return now; });
    // SetPresenter hands back the presenter it replaces, which TearDown needs to restore. This one
    // records the title and reports success, so no real notification is shown.
    presenter = Engine::GameNotificationsManager::SetPresenter([this](const Engine::GameNotification& n, std::string*) {
      shown.push_back(n.title);
      return true;
    });
    meta = std::make_shared<MetaDef>();
    meta->askNotificationPermissionMinLevel = 1;
    meta->levelsGroups = {Group("Basics", {LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {})})};
    std::vector<LevelDef> dailies;
    // The levels D0 to D4 carry empty unlock conditions; the tests expect level i to open i whole
    // days after the install.
    for (int i = 0; i < 5; ++i) dailies.emplace_back(LevelTemplateRef("D" + std::to_string(i)), UnlockCondition{});
    meta->dailyLevelGroup = Group("Daily", dailies);
  }
  // The clock and the presenter are static and their lambdas capture this fixture, so both have to
  // be replaced before the fixture is destroyed.
  void TearDown() override {
    Engine::GameNotificationsManager::SetPresenter(presenter);
    DateTime::SetClock({});
    fs::remove_all(dir);
  }

  // Writes a save and starts the shell on it. `asked` presets the stored permission flag, and
  // `completed` is used as a yes or no: any value but 0 adds one completed level.
  void CreateShell(bool asked, int completed = 1) {
    Engine::GameObject* go = world.scene->CreateGameObject("Shell");
    // Both objects stay inactive until their components and references are in place, so that
    // start-up does not run on half-filled fields.
    go->SetActive(false);
    saved = go->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    saved->SavedData().installDate = install;
    saved->SavedData().hasAskedNotificationPermission = asked;
    // With `completed` at 0 no level record is added, which leaves the player below the minimum of
    // 1 that SetUp puts in `meta`.
    if (completed) saved->SavedData().AddSavedLevelData(std::make_shared<SavedLevelData>("TestLevel"))->completed = true;
    saved->SaveData();
    app = go->AddComponent<AppController>();
    app->coreGame = world.core;
    app->savedDataController = saved;
    app->metaDef = meta;

    Engine::GameObject* n = world.scene->CreateGameObject("Notifications");
    n->SetActive(false);
    manager = n->AddComponent<Engine::GameNotificationsManager>();
    system = n->AddComponent<NotificationSystem>();
    app->notificationSystemComponent = system;
    go->SetActive(true);
    n->SetActive(true);
    // One frame lets start-up finish before the test sends its first pause.
    world.Frames(1);
  }

  struct Queued {
    int64_t at;
    std::string title, icon;
  };
  // Copies the pending list in its own order, which is the order of queueing and not of delivery;
  // the tests index into the result on that basis. The checks inside hold for each notification
  // the app queues, whichever test calls this.
  std::vector<Queued> Queue() const {
    std::vector<Queued> out;
    for (const auto& e : manager->PendingNotifications()) {
      const auto& n = e.Notification();
      EXPECT_EQ(n.group, "default_channel");
      EXPECT_FALSE(n.badgeNumber);
      EXPECT_FALSE(e.Reschedule());
      // A missing delivery time becomes -1, which matches none of the expected times, so the
      // comparison in the test fails instead of reading an empty optional.
      out.push_back({n.deliveryTime.value_or(-1), n.title, n.smallIcon});
    }
    return out;
  }

  CoreGameWorld world;
  fs::path dir;
  const int64_t install = DateTime::FromCivil(2026, 3, 1, 12, 0, 0);
  // The product is taken before the division, so the half day is not lost to integer arithmetic.
  // From 1 March 12:00 this gives 3 March 00:00.
  int64_t now = install + DateTime::TicksPerDay * 3 / 2;  // a day and a half after the install
  std::shared_ptr<MetaDef> meta;
  SavedDataController* saved = nullptr;
  AppController* app = nullptr;
  Engine::GameNotificationsManager* manager = nullptr;
  NotificationSystem* system = nullptr;
  Engine::GameNotificationsManager::Presenter presenter;
  std::vector<std::string> shown;
};

TEST_F(NotificationSystemTest, StartSetsUpTheOneChannelAndEmptiesWhatAnEarlierRunLeft) {
  // The file has to exist before CreateShell, because the manager picks up stored notifications at
  // start-up. A delivery time of 1 is long past, so the entry would be due at once if it survived.
  ASSERT_TRUE(Engine::WriteFileAtomically(
      (dir / "notifications.json").string(),
      R"({"notifications":[{"id":4,"title":"old","body":"","group":"default_channel","deliveryTime":1}]})"));
  CreateShell(true);
  ASSERT_TRUE(system->IsInitialized());
  ASSERT_EQ(manager->Channels().size(), 1u);
  const auto& c = manager->Channels()[0];
  EXPECT_EQ(c.id, "default_channel");
  EXPECT_EQ(c.name, "Default Channel");
  EXPECT_EQ(c.description, "default notifications");
  EXPECT_TRUE(c.showsBadge && c.vibrates);
  EXPECT_FALSE(c.showsLights || c.highPriority);
  EXPECT_EQ(c.style, Engine::NotificationStyle::Popup);
  EXPECT_EQ(c.privacy, Engine::NotificationPrivacy::Public);
  EXPECT_TRUE(c.vibrationPattern.empty());
  EXPECT_TRUE(manager->PendingNotifications().empty());
  EXPECT_TRUE(shown.empty());  // cancelled before it could be shown
  std::string text;
  // Emptying the list in memory is not enough: the file must be rewritten too, or the old entry
  // would return at the next start.
  ASSERT_TRUE(Engine::ReadWholeFile((dir / "notifications.json").string(), text));
  EXPECT_EQ(text.find("old"), std::string::npos);
}

TEST_F(NotificationSystemTest, RemindersFollowTheDelayOrTheComingDailies) {
  Engine::GameObject* locGo = world.scene->CreateGameObject("Loc");
  auto* loc = locGo->AddComponent<Kesto::Toolkit::Localization::LocalizationManager>();
  auto locale = std::make_shared<Kesto::Toolkit::Localization::LocaleDef>();
  // One key is translated and the others are left out, so the test sees both a real text and the
  // "#key#" form that stands in for a missing one.
  locale->keys.Add("title_hour", "Come back!");
  loc->TestLocale(locale);

  // The list mixes usable entries with ones that must be passed over: counts beyond the last
  // level, a count of 0 and a null pointer. None of them may stop the entries behind it from being
  // queued.
  meta->dailyArtNotificationReminders = {Daily("n2", 2), Daily("n4", 4), Daily("n5", 5), Daily("bad", 0),
                                         Delay("hour", 3600), nullptr, Delay("icon", 60, "icon_gem")};
  meta->noDailyArtNotificationReminders = {Delay("week", 7 * 86400)};
  CreateShell(true);
  // The capture starts after CreateShell, so messages from start-up stay out of it.
  Engine::LogCapture cap;
  world.scene->SendApplicationPause(true);
  const int64_t day = DateTime::TicksPerDay;
  std::vector<Queued> q = Queue();
  // Daily levels 0 and 1 are open: the second from now (3) opens on day 3; the fourth from now
  // would be index 5, which five levels do not have, so n4 and n5 never come.
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].at, install + 3 * day);
  // The delay counts from the moment of the pause, not from the install.
  EXPECT_EQ(q[1].at, now + 3600 * DateTime::TicksPerSecond);
  EXPECT_EQ(q[2].at, now + 60 * DateTime::TicksPerSecond);
  EXPECT_EQ(q[1].title, "Come back!");
  EXPECT_EQ(q[0].title, "#title_n2#");
  EXPECT_EQ(q[1].icon, "icon_notification");
  EXPECT_EQ(q[2].icon, "icon_gem");
  EXPECT_TRUE(cap.Contains("Notificaton 'bad' has a bad configuration for its property "
                           "numberOfNewUnlockedDailiesBeforeShowing : 0 is incorrect."));
  // The ids follow the queueing order, and the dates read day/month: 3 days after 1 March 12:00 is
  // 4 March 12:00, and one hour after 3 March 00:00 is 01:00.
  EXPECT_TRUE(cap.Contains("Queued notification with ID \"1\" at date 04/03,12:00"));
  EXPECT_TRUE(cap.Contains("Queued notification with ID \"2\" at date 03/03,01:00"));

  // Back, then away again once the last daily is open (day 4 and a half: four whole days, so
  // five levels 0..4 are open): only the other list applies.
  world.scene->SendApplicationPause(false);
  // The clock moves while the game is in front, because the number of open levels is worked out
  // when the next pause arrives.
  now = install + 4 * day + day / 2;
  world.scene->SendApplicationPause(true);
  q = Queue();
  ASSERT_EQ(q.size(), 1u);
  // The delay of 7 * 86400 seconds is exactly seven days. A size of 1 also shows that the three
  // reminders of the first pause are gone.
  EXPECT_EQ(q[0].at, now + 7 * day);
}

// The notifier alone, with no app controller in the scene: the calendar comes as values.
TEST(NotificationSystemAlone, RemindersOnlyForDailyLevelsThatExist) {
  const fs::path dir = fs::temp_directory_path() / ("vermelo-notif-alone-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  Engine::Application::SetPersistentDataPath(dir.string());
  auto presenter = Engine::GameNotificationsManager::SetPresenter(
      [](const Engine::GameNotification&, std::string*) { return true; });
  Engine::Scene scene;
  Engine::GameObject* go = scene.CreateGameObject("Notifications");
  go->SetActive(false);
  auto* manager = go->AddComponent<Engine::GameNotificationsManager>();
  auto* system = go->AddComponent<NotificationSystem>();
  go->SetActive(true);
  // There is no app controller here to set the notifier up, so the test does it itself before
  // scheduling.
  system->Initialize();
  ASSERT_TRUE(system->IsInitialized());

  const int64_t day = DateTime::TicksPerDay;
  const int64_t start = DateTime::FromCivil(2026, 3, 1, 12, 0, 0);
  // A daily reminder aims at index maxIndex + n and is due at nextDailyUnlock plus n - 1 days. For
  // maxIndex 1 and n 2 that is index 3, with the next unlock on day 2 and delivery on day 3. With
  // no daily group, -3 + 1 = -2 is below the count of 0, so comparing the index with the count is
  // not enough to rule that case out.
  struct Case {
    const char* what;
    int64_t dailyCount, maxIndex;
    int32_t n;               // 0: a delay reminder of one hour
    // For delay reminders the number itself is not read; a 0 there just marks that one delivery is
    // expected.
    std::optional<int64_t>   // delivery, in days after the start (none: nothing is scheduled)
        dueDay;
  } cases[] = {
      {"next daily", 5, 1, 1, 2},
      {"the second from now", 5, 1, 2, 3},
      {"the last one, index 4", 5, 1, 3, 4},
      {"index 5 of five levels", 5, 1, 4, std::nullopt},
      {"far beyond the group", 5, 1, 5, std::nullopt},
      {"one level left to open", 5, 3, 1, 4},
      {"every level open: daily list unused", 5, 4, 0, std::nullopt},
      {"every level open: the other list", 5, 4, -1, 0},
      {"clock set back: level 0 is next", 5, -1, 1, 0},
      {"no daily group: the other list", 0, 0, -1, 0},
      {"no daily group: no daily reminder", 0, -3, 1, std::nullopt},
      {"a count far past the group", 5, -1, 2000000000, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One manager serves all the cases, so what the case before queued has to go first.
    manager->CancelAllNotifications();
    ReminderSchedule s;
    // Day 10 lies after every due day in the table. Past deliveries still stay pending, since no
    // frame runs that could show them.
    s.now = start + 10 * day;
    s.dailyLevelCount = c.dailyCount;
    s.maxDailyLevelIndex = c.maxIndex;
    // Level i opens on day i, so the next one is maxIndex + 1; with maxIndex -1 this is the start
    // itself.
    s.nextDailyUnlock = start + (c.maxIndex + 1) * day;
    auto reminder = std::make_shared<NotificationReminder>();
    reminder->resourceName = "r";
    reminder->setDateToNextDaily = c.n > 0;
    // Delay reminders get a valid count of 1, so a case that expects nothing cannot pass merely
    // because of a bad count.
    reminder->numberOfNewUnlockedDailiesBeforeShowing = c.n > 0 ? c.n : 1;
    reminder->delayInSecondsToShowNotification = 3600;
    // n = -1 puts the delay reminder in the list for "every daily level open", 0 in the other.
    (c.n >= 0 ? s.dailyArtReminders : s.noDailyArtReminders).push_back(reminder);
    system->ScheduleNotifications(s);
    const auto& pending = manager->PendingNotifications();
    if (!c.dueDay) {
      EXPECT_TRUE(pending.empty());
      continue;
    }
    ASSERT_EQ(pending.size(), 1u);
    const int64_t expected = c.n > 0 ? start + *c.dueDay * day : s.now + 3600 * DateTime::TicksPerSecond;
    EXPECT_EQ(pending.front().Notification().deliveryTime.value_or(-1), expected);
  }
  Engine::GameNotificationsManager::SetPresenter(presenter);
  fs::remove_all(dir);
}

// The shipped scene: the app controller reaches its notifier through the scene's reference.
TEST(NotificationSystemInGameScene, PauseSchedulesTheBundledReminders) {
  const fs::path dir = fs::temp_directory_path() / ("vermelo-notif-game-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Engine::Application::SetPersistentDataPath(dir.string());
  Engine::Time::Reset();
  Engine::Screen::SetSize(540, 960);
  Engine::AudioDevice::PreferNullOutput();
  auto presenter = Engine::GameNotificationsManager::SetPresenter(
      [](const Engine::GameNotification&, std::string*) { return true; });
  {
    // The inner block destroys the scene before the presenter is put back and the directory
    // removed.
    Engine::Scene scene;
    Engine::SceneLoader::LoadScene("Game", scene);
    for (int i = 0; i < 2; ++i) scene.Frame(1 / 60.0f);
    AppController* app = nullptr;
    Engine::GameNotificationsManager* manager = nullptr;
    for (Engine::GameObject* root : scene.RootObjects()) {
      if (!app) app = root->GetComponentInChildren<AppController>(true);
      if (!manager) manager = root->GetComponentInChildren<Engine::GameNotificationsManager>(true);
    }
    ASSERT_TRUE(app && manager);
    ASSERT_TRUE(dynamic_cast<NotificationSystem*>(app->notificationSystemComponent.get()));
    // Set by hand, because a pause schedules nothing until the question has been asked.
    app->savedDataController->SavedData().hasAskedNotificationPermission = true;
    scene.SendApplicationPause(true);
    // The exact number is left open, so the bundled reminders can be changed without touching this
    // test.
    EXPECT_FALSE(manager->PendingNotifications().empty());
    scene.SendApplicationPause(false);
    EXPECT_TRUE(manager->PendingNotifications().empty());
  }
  Engine::GameNotificationsManager::SetPresenter(presenter);
  fs::remove_all(dir);
}

TEST_F(NotificationSystemTest, NothingIsScheduledBeforeThePermissionWasAsked) {
  // Both lists get the same reminder, so the outcome depends on the permission flag and not on how
  // many daily levels are open.
  meta->noDailyArtNotificationReminders = meta->dailyArtNotificationReminders = {Delay("hour", 3600)};
  CreateShell(false);
  world.scene->SendApplicationPause(true);
  EXPECT_TRUE(manager->PendingNotifications().empty());
  world.scene->SendApplicationPause(false);
  // Called without a continuation. One level is completed and the minimum is 1, so this asks, and
  // the next pause schedules.
  app->AskPermissionForNotificationIfNeeded();
  world.scene->SendApplicationPause(true);
  EXPECT_EQ(manager->PendingNotifications().size(), 1u);
}

TEST_F(NotificationSystemTest, ComingBackRemovesShownAndPendingNotifications) {
  // A delay of 0 is due at the pause itself, as the test clock stands still; the other entry
  // remains an hour away.
  meta->dailyArtNotificationReminders = {Delay("now", 0), Delay("hour", 3600)};
  CreateShell(true);
  world.scene->SendApplicationPause(true);
  world.Frames(1);  // the due one is shown while the game still runs
  // The scene has no localization manager here, so the title is the fixed "#####" and not the key
  // between hash signs.
  EXPECT_EQ(shown, std::vector<std::string>{"#####"});
  EXPECT_EQ(manager->DisplayedCount(), 1u);
  EXPECT_EQ(manager->PendingNotifications().size(), 1u);
  world.scene->SendApplicationPause(false);
  EXPECT_EQ(manager->DisplayedCount(), 0u);
  EXPECT_TRUE(manager->PendingNotifications().empty());
  std::string text;
  ASSERT_TRUE(Engine::ReadWholeFile((dir / "notifications.json").string(), text));
  // The stored list has to be empty as well, or a restart would bring the notifications back.
  EXPECT_EQ(text.find("\"id\""), std::string::npos);
}

TEST_F(NotificationSystemTest, PermissionIsAskedOnceEnoughLevelsAreCompleted) {
  struct Case {
    const char* name;
    int completed;
    bool askedBefore;
    bool asks;
  };
  for (Case c : {Case{"too few levels", 0, false, false}, Case{"enough levels", 1, false, true},
                 Case{"already asked", 1, true, false}}) {
    SCOPED_TRACE(c.name);
    CreateShell(c.askedBefore, c.completed);
    std::vector<std::string> log;
    app->onNotificationPermissionCallback.AddListener([&](bool granted) {
      // LoadData is asked for the flag inside the listener, so " (saved)" proves that the save
      // came before the event.
      log.push_back(std::string("event ") + (granted ? "granted" : "refused") +
                    (saved->LoadData()->hasAskedNotificationPermission ? " (saved)" : ""));
    });
    // The continuation runs in all three cases, also when nothing is asked, so a caller can safely
    // put its next step there.
    app->AskPermissionForNotificationIfNeeded([&] { log.push_back("callback"); });
    if (c.asks)
      EXPECT_EQ(log, (std::vector<std::string>{"event granted (saved)", "callback"}));
    else
      EXPECT_EQ(log, std::vector<std::string>{"callback"});
    EXPECT_EQ(saved->SavedData().hasAskedNotificationPermission, c.asks || c.askedBefore);
    app->AskPermissionForNotificationIfNeeded();  // asked at most once, and no callback is fine
    // The second call adds nothing: two entries stay two where the question was asked, and one
    // stays one elsewhere.
    EXPECT_EQ(log.size(), c.asks ? 2u : 1u);
    // The next case builds its own shell in the same world, so this one is removed first.
    Engine::DestroyImmediate(system->gameObject());
    Engine::DestroyImmediate(app->gameObject());
  }
}

// Where the platform asks the player (a browser's prompt), the flag, the save, the event and
// the continuation all wait for the answer, which may be no.
TEST_F(NotificationSystemTest, APlatformPromptIsWaitedForAndItsNoIsKept) {
  std::vector<Engine::NotificationPermission::Answer> open;
  // The answers are kept instead of given, which holds the prompt open until the test replies.
  auto previous = Engine::NotificationPermission::SetRequest(
      [&](Engine::NotificationPermission::Answer answer) { open.push_back(std::move(answer)); });
  CreateShell(false, 1);
  std::vector<std::string> log;
  app->onNotificationPermissionCallback.AddListener([&](bool granted) {
    log.push_back(std::string("event ") + (granted ? "granted" : "refused") +
                  (saved->LoadData()->hasAskedNotificationPermission ? " (saved)" : ""));
  });
  app->AskPermissionForNotificationIfNeeded([&] { log.push_back("callback"); });
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(saved->SavedData().hasAskedNotificationPermission);
  // A refusal sets and saves the flag just as a grant does: it records that the player was asked,
  // not what the answer was.
  open.front()(false);
  EXPECT_EQ(log, (std::vector<std::string>{"event refused (saved)", "callback"}));
  Engine::NotificationPermission::SetRequest(std::move(previous));
  // The listener refers to the local `log`, so the controller is destroyed while that still
  // exists.
  Engine::DestroyImmediate(system->gameObject());
  Engine::DestroyImmediate(app->gameObject());
}

}  // namespace

namespace {

TEST(NotificationReminderRecords, TheBundledRemindersAndTheCatalogueLoad) {
  auto comeBack = Engine::Resources::Load<NotificationReminder>("NotificationReminder_ComeBack");
  ASSERT_TRUE(comeBack);
  EXPECT_FALSE(comeBack->setDateToNextDaily);
  EXPECT_EQ(comeBack->Icon(), "icon_notification");
  auto daily = Engine::Resources::Load<NotificationReminder>("NotificationReminder_NewDailyArt");
  ASSERT_TRUE(daily);
  EXPECT_TRUE(daily->setDateToNextDaily);
  // A count below 1 would be logged as a bad configuration and the reminder would not be
  // scheduled.
  EXPECT_GE(daily->numberOfNewUnlockedDailiesBeforeShowing, 1);
  auto meta = Engine::Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  // A null entry is skipped without stopping the others, so a reference that failed to load would
  // go unnoticed in play; here it fails the test.
  for (const auto* list : {&meta->dailyArtNotificationReminders, &meta->noDailyArtNotificationReminders})
    for (const auto& r : *list) EXPECT_TRUE(r);
}

}  // namespace
