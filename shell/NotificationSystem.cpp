#include "shell/NotificationSystem.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/MetaDef.h"
#include "shell/NotificationReminder.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

using Engine::DateTime;
using Engine::Log;

VERMELO_COMPONENT(NotificationSystem, "NotificationSystem");

namespace {

// "dd/MM,HH:mm" of a date-time.
std::string DayMonthHourMinute(int64_t ticks) {
  const std::string s = DateTime::ToString(ticks);  // "YYYY-MM-DD HH:MM:SS"
  if (s.size() < 16) return s;
  return s.substr(8, 2) + "/" + s.substr(5, 2) + "," + s.substr(11, 5);
}

int64_t TruncDays(double days) {
  if (!(days == days)) return 0;
  days = std::trunc(days);
  if (days >= 1e15) return int64_t(1e15);
  if (days <= -1e15) return int64_t(-1e15);
  return int64_t(days);
}

}  // namespace

Engine::GameNotificationChannel NotificationSystem::DefaultChannel() {
  Engine::GameNotificationChannel c;
  c.id = DefaultChannelId;
  c.name = "Default Channel";
  c.description = "default notifications";
  c.showsBadge = true;
  c.showsLights = false;
  c.vibrates = true;
  c.highPriority = false;
  c.style = Engine::NotificationStyle::Popup;
  c.privacy = Engine::NotificationPrivacy::Public;
  return c;
}

void NotificationSystem::Fields(Engine::Archive& ar) { ar("app", app); }

AppController* NotificationSystem::App() const { return app ? app.get() : AppController::Instance(); }

void NotificationSystem::Awake() {
  gameNotificationsManager = GetComponent<Engine::GameNotificationsManager>();
  if (!gameNotificationsManager) Log::Error("NotificationSystem has no notification manager beside it", this);
  PlugIn();
}

// The app controller may be created after this object; Start tries again.
void NotificationSystem::PlugIn() {
  if (AppController* a = App(); a && !a->notificationSystem) a->notificationSystem = this;
}

void NotificationSystem::OnDestroy() {
  AppController* a = App();
  if (a && a->notificationSystem == this) a->notificationSystem = nullptr;
}

void NotificationSystem::Start() {
  PlugIn();
  if (!App() || App()->notificationSystem != this) Log::Warning("NotificationSystem serves no app controller", this);
  Initialize();
  DismissAllNotifications();
}

void NotificationSystem::Initialize() {
  if (!gameNotificationsManager || gameNotificationsManager->Initialized()) return;
  try {
    gameNotificationsManager->Initialize({DefaultChannel()});
  } catch (const std::exception&) {
    // The platform's refusal leaves the notifications off; nothing else depends on them.
  }
}

bool NotificationSystem::IsInitialized() const {
  return gameNotificationsManager && gameNotificationsManager->Initialized();
}

void NotificationSystem::DismissAllNotifications() {
  if (!IsInitialized()) return;
  gameNotificationsManager->DismissAllNotifications();
  gameNotificationsManager->CancelAllNotifications();
}

void NotificationSystem::AskForPermissionAsync(const std::function<void(bool)>& callback) {
  if (!StartCoroutine(PermissionRoutine(callback)) && callback) {
    // An inactive object cannot run the routine; the answer must still come.
    callback(true);
  }
}

Engine::Routine NotificationSystem::PermissionRoutine(std::function<void(bool)> callback) {
  if (callback) callback(true);
  co_return;
}

void NotificationSystem::SendNotification(const std::string& title, const std::string& body, int64_t deliveryTime,
                                          std::optional<int32_t> badgeNumber, bool reschedule,
                                          const std::string& channelId, const std::string& smallIcon,
                                          const std::string& largeIcon) {
  if (!gameNotificationsManager) return;
  std::shared_ptr<Engine::GameNotification> n = gameNotificationsManager->CreateNotification();
  if (!n) return;
  n->title = title;
  n->body = body;
  n->group = channelId.empty() ? DefaultChannelId : channelId;
  n->deliveryTime = deliveryTime;
  n->smallIcon = smallIcon;
  n->largeIcon = largeIcon;
  if (badgeNumber) n->badgeNumber = badgeNumber;
  Engine::PendingNotificationEntry* entry = gameNotificationsManager->ScheduleNotification(*n);
  if (!entry) return;
  entry->SetReschedule(reschedule);
  const auto& id = entry->Notification().id;
  Log::Info("Queued notification with ID \"" + (id ? std::to_string(*id) : std::string()) + "\" at date " +
                DayMonthHourMinute(deliveryTime),
            this);
}

std::string NotificationSystem::Localize(const std::string& key) const {
  using Kesto::Toolkit::Localization::LocalizationManager;
  if (LocalizationManager* loc = LocalizationManager::Instance()) return loc->Localize(key);
  return Kesto::Toolkit::Localization::LocalizationUtils::Localize(nullptr, key);
}

void NotificationSystem::ScheduleNotifications() {
  AppController* a = App();
  if (!a || !a->metaDef) return;
  const MetaDef& meta = *a->metaDef;
  const int64_t dailyCount = meta.dailyLevelGroup ? int64_t(meta.dailyLevelGroup->levels.size()) : 0;
  const int64_t doable = a->GetTotalDailyDoableCount();
  const auto& reminders = doable < dailyCount ? meta.dailyArtNotificationReminders : meta.noDailyArtNotificationReminders;
  for (const auto& reminder : reminders) {
    if (!reminder) continue;
    int64_t deliveryTime = 0;
    if (reminder->setDateToNextDaily) {
      const int32_t n = reminder->numberOfNewUnlockedDailiesBeforeShowing;
      if (n <= 0) {
        Log::Error("Notificaton '" + reminder->resourceName +
                       "' has a bad configuration for its property numberOfNewUnlockedDailiesBeforeShowing : " +
                       std::to_string(n) + " is incorrect.",
                   this);
        continue;
      }
      if (dailyCount < TruncDays(a->GetTotalDailyDays()) + n) continue;  // not that many dailies left
      deliveryTime = a->GetNextDailyUnlockDateTime() + int64_t(n - 1) * DateTime::TicksPerDay;
    } else {
      deliveryTime = DateTime::Now() + int64_t(reminder->delayInSecondsToShowNotification) * DateTime::TicksPerSecond;
    }
    SendNotification(Localize(reminder->titleKey), Localize(reminder->bodyKey), deliveryTime, std::nullopt, false, {},
                     reminder->Icon());
  }
}
