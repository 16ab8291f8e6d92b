/*
 * Tests the notification queue: saving and reloading it, refusing bad channel lists, surviving a
 * damaged file, and showing what is due. The fixture supplies a scratch data directory, a clock
 * that reads its `now` field and a presenter that records titles, so time passes only when a test
 * changes `now` and nothing reaches the real system. Managers in separate scenes share state only
 * through notifications.json, which Initialize reads; a test can therefore play a restart with a
 * second scene, or write the file before calling Make.
 */
#include "engine/services/notifications/GameNotificationsManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace fs = std::filesystem;
using Engine::GameNotification;
using Engine::GameNotificationChannel;
using Engine::GameNotificationsManager;

namespace {

GameNotificationChannel Channel(const std::string& id) {
  GameNotificationChannel c;
  c.id = id;
  c.name = id;
  return c;
}

class GameNotificationsManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-gnm-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::Time::Reset();
    // The clock reads the field at each call, so adding to `now` in a test moves the time the
    // manager sees.
    Engine::DateTime::SetClock([this] { return now; });
    previous = GameNotificationsManager::SetPresenter([this](const GameNotification& n, std::string* error) {
      // The title is recorded even when the presenter refuses, so `shown` lists attempts, not
      // successes.
      shown.push_back(n.title);
      if (refuse) *error = "no service";
      return !refuse;
    });
  }
  void TearDown() override {
    // Both the presenter and the clock capture this fixture, so they are replaced before it is
    // destroyed.
    GameNotificationsManager::SetPresenter(previous);
    Engine::DateTime::SetClock({});
    fs::remove_all(dir);
  }
  GameNotificationsManager* Make(Engine::Scene& scene) {
    auto* m = scene.CreateGameObject("Notifications")->AddComponent<GameNotificationsManager>();
    m->Initialize({Channel("default_channel")});
    return m;
  }
  void WriteQueue(const std::string& text) {
    // A failed ASSERT returns from this helper only; the test that called it goes on, already
    // marked as failed.
    ASSERT_TRUE(Engine::WriteFileAtomically((dir / "notifications.json").string(), text));
  }

  fs::path dir;
  int64_t now = Engine::DateTime::FromCivil(2026, 5, 1, 9, 0, 0);
  std::vector<std::string> shown;
  bool refuse = false;
  GameNotificationsManager::Presenter previous;
};

TEST_F(GameNotificationsManagerTest, TheQueueSurvivesAReloadUntilCancelled) {
  {
    Engine::Scene scene;
    GameNotificationsManager* m = Make(scene);
    GameNotification a;
    a.title = "Come back";
    a.body = "Your art waits";
    a.group = "default_channel";
    a.deliveryTime = now + Engine::DateTime::TicksPerHour;
    a.smallIcon = "icon_notification";
    a.largeIcon = "big";
    a.badgeNumber = 3;
    // The flag is set on the returned entry after it was queued, and must still be there after the
    // reload.
    m->ScheduleNotification(a)->SetReschedule(true);
    GameNotification b;
    b.title = "No date";
    b.group = "default_channel";
    EXPECT_EQ(m->ScheduleNotification(b)->Notification().id, 2);
  }
  // A second scene stands for the next run of the game: its manager knows only what the file
  // holds.
  Engine::Scene scene;
  auto* m = scene.CreateGameObject("Notifications")->AddComponent<GameNotificationsManager>();
  EXPECT_EQ(m->ScheduleNotification(GameNotification{}), nullptr);  // not yet initialised
  m->Initialize({Channel("default_channel")});
  ASSERT_EQ(m->PendingNotifications().size(), 2u);
  const auto& a = m->PendingNotifications().front();
  EXPECT_EQ(a.Notification().id, 1);
  EXPECT_EQ(a.Notification().title, "Come back");
  EXPECT_EQ(a.Notification().body, "Your art waits");
  EXPECT_EQ(a.Notification().deliveryTime, now + Engine::DateTime::TicksPerHour);
  EXPECT_EQ(a.Notification().smallIcon, "icon_notification");
  EXPECT_EQ(a.Notification().largeIcon, "big");
  EXPECT_EQ(a.Notification().badgeNumber, 3);
  EXPECT_TRUE(a.Reschedule());
  const auto& b = m->PendingNotifications().back();
  // Fields left unset must come back unset, not as zero: a delivery time of 0 would read as long
  // overdue.
  EXPECT_FALSE(b.Notification().deliveryTime);
  EXPECT_FALSE(b.Notification().badgeNumber);
  EXPECT_FALSE(b.Reschedule());
  // Ids go on from the reloaded ones, so two pending notifications never share one.
  EXPECT_EQ(m->ScheduleNotification(GameNotification{})->Notification().id, 3);

  m->CancelAllNotifications();
  // A new manager finds nothing, so cancelling has to clear the saved queue as well as the one in
  // memory.
  Engine::Scene again;
  EXPECT_TRUE(Make(again)->PendingNotifications().empty());
}

TEST_F(GameNotificationsManagerTest, BadChannelListsAreRefused) {
  struct Case {
    const char* name;
    std::vector<GameNotificationChannel> channels;
  };
  for (const Case& c : {Case{"none", {}}, Case{"no id", {Channel("")}},
                        Case{"twice", {Channel("a"), Channel("a")}}}) {
    SCOPED_TRACE(c.name);
    Engine::Scene scene;
    auto* m = scene.CreateGameObject("N")->AddComponent<GameNotificationsManager>();
    // An empty list, an empty id and a repeated id each throw, and the manager stays
    // uninitialised, so it hands out no notifications afterwards.
    EXPECT_THROW(m->Initialize(c.channels), std::runtime_error);
    EXPECT_FALSE(m->Initialized());
    EXPECT_EQ(m->CreateNotification(), nullptr);
  }
}

TEST_F(GameNotificationsManagerTest, ADamagedQueueLosesOnlyWhatCannotBeRead) {
  Engine::LogCapture cap;
  // Text that is not JSON at all costs the whole queue, with a warning, but does not stop
  // Initialize.
  WriteQueue("{not json");
  {
    Engine::Scene scene;
    EXPECT_TRUE(Make(scene)->PendingNotifications().empty());
    EXPECT_TRUE(cap.Contains("cannot be read", Engine::LogLevel::Warning));
  }
  // Entries are judged one by one. The first is good; the others have a text id, a numeric title,
  // and a badge number too large for a 32-bit integer, whose limit is 2147483647. That makes one
  // kept and three counted in the warning.
  WriteQueue(R"({"notifications":[{"id":7,"title":"kept","deliveryTime":5},{"id":"x"},)"
             R"({"id":8,"title":3},{"id":9,"badgeNumber":99999999999}]})");
  Engine::Scene scene;
  GameNotificationsManager* m = Make(scene);
  ASSERT_EQ(m->PendingNotifications().size(), 1u);
  EXPECT_EQ(m->PendingNotifications().front().Notification().title, "kept");
  EXPECT_TRUE(cap.Contains("3 unreadable entries", Engine::LogLevel::Warning));
}

TEST_F(GameNotificationsManagerTest, DueNotificationsAreShownWhileTheGameRuns) {
  Engine::Scene scene;
  GameNotificationsManager* m = Make(scene);
  GameNotification due, later;
  due.title = "due";
  // Due exactly now, which tests the edge: a delivery time equal to the clock already counts as
  // due.
  due.deliveryTime = now;
  later.title = "later";
  later.deliveryTime = now + Engine::DateTime::TicksPerMinute;
  m->ScheduleNotification(due);
  m->ScheduleNotification(later);
  // In Queue mode a due notification is held back while the game runs; the same entry is shown
  // once the mode changes below.
  m->mode = GameNotificationsManager::OperatingMode::Queue;
  scene.Frame(0.02f);
  EXPECT_TRUE(shown.empty());

  m->mode = GameNotificationsManager::OperatingMode::QueueAndShow;
  scene.Frame(0.02f);
  EXPECT_EQ(shown, std::vector<std::string>{"due"});
  ASSERT_EQ(m->PendingNotifications().size(), 1u);
  EXPECT_EQ(m->DisplayedCount(), 1u);

  // Without a notification service it is logged instead, and still leaves the queue.
  Engine::LogCapture cap;
  refuse = true;
  // One minute on, the clock equals the second delivery time, so this frame offers "later" to a
  // presenter that now refuses.
  now += Engine::DateTime::TicksPerMinute;
  scene.Frame(0.02f);
  EXPECT_TRUE(cap.Contains("Notification due (no service): later"));
  EXPECT_TRUE(m->PendingNotifications().empty());
  m->DismissAllNotifications();
  EXPECT_EQ(m->DisplayedCount(), 0u);
}

}  // namespace
