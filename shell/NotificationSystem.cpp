/*
 * Turns the designer's reminder lists into notifications queued with the manager component on the
 * same object. Awake looks that manager up, and Start initializes it and then clears what was
 * shown or queued before. ScheduleNotifications picks one of two lists, works out a delivery time
 * in ticks for each usable reminder, and hands the localized texts to SendNotification, which
 * fills in and queues the notification. Without a manager nothing is queued, but the permission
 * question is still asked.
 */
#include "shell/NotificationSystem.h"

#include <cstdio>
#include <exception>
#include <optional>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/notifications/NotificationPermission.h"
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
  // Shorter text has no complete minutes and is returned whole; substr would throw if a start lay
  // past the end. "2031-03-09 18:05:00" becomes "09/03,18:05".
  if (s.size() < 16) return s;
  return s.substr(8, 2) + "/" + s.substr(5, 2) + "," + s.substr(11, 5);
}

// a + b, or nothing when the sum leaves the calendar (such a reminder never comes).
std::optional<int64_t> Later(int64_t a, int64_t b) {
  int64_t sum = 0;
  // Overflow in a plain signed addition is undefined, so the builtin does the sum and reports
  // whether it fitted in 64 bits.
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

}  // namespace

Engine::GameNotificationChannel NotificationSystem::DefaultChannel() {
  Engine::GameNotificationChannel c;
  // SendNotification falls back to this same id for an empty channelId, so both must keep using
  // the one constant.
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

void NotificationSystem::Awake() {
  gameNotificationsManager = GetComponent<Engine::GameNotificationsManager>();
  if (!gameNotificationsManager) Log::Error("NotificationSystem has no notification manager beside it", this);
}

void NotificationSystem::Start() {
  // Must come first: the dismissal returns early while the manager is uninitialized.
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
  // The routine gets its own copy of the callback, so the original is still usable when the start
  // is refused.
  if (!StartCoroutine(PermissionRoutine(callback))) {
    // An inactive object cannot run the routine; the answer must still come.
    Engine::NotificationPermission::Ask(callback);
  }
}

// Takes the callback by value because a coroutine may run after its caller has returned, when a
// reference could dangle.
Engine::Routine NotificationSystem::PermissionRoutine(std::function<void(bool)> callback) {
  // The desktop answers yes at once; a browser page once the player chose (or stopped waiting).
  Engine::NotificationPermission::Ask(std::move(callback));
  // Makes this function a coroutine; the answer arrives through the callback, not through the
  // routine's end.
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
  // With no badge given, the value set by CreateNotification stays.
  if (badgeNumber) n->badgeNumber = badgeNumber;
  Engine::PendingNotificationEntry* entry = gameNotificationsManager->ScheduleNotification(*n);
  if (!entry) return;
  entry->SetReschedule(reschedule);
  // The id is read from the queued entry, not from n, and may be absent, which logs as empty
  // quotes.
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

void NotificationSystem::ScheduleNotifications(const ReminderSchedule& schedule) {
  // The daily-art list only while some daily level is still to open.
  const bool dailiesToCome = schedule.dailyLevelCount > 0 && schedule.maxDailyLevelIndex < schedule.dailyLevelCount - 1;
  // With 10 daily levels, a highest index of 8 gives 8 < 9 and the daily-art list; at 9 the other
  // list is used.
  const auto& reminders = dailiesToCome ? schedule.dailyArtReminders : schedule.noDailyArtReminders;
  for (const auto& reminder : reminders) {
    if (!reminder) continue;
    std::optional<int64_t> deliveryTime;
    if (reminder->setDateToNextDaily) {
      const int32_t n = reminder->numberOfNewUnlockedDailiesBeforeShowing;
      if (n <= 0) {
        Log::Error("Notificaton '" + reminder->resourceName +
                       "' has a bad configuration for its property numberOfNewUnlockedDailiesBeforeShowing : " +
                       std::to_string(n) + " is incorrect.",
                   this);
        // One misconfigured reminder is dropped and the rest are still scheduled.
        continue;
      }
      // The n-th daily level from now has index max + n; the group has indices 0 to size - 1.
      const int64_t index = schedule.maxDailyLevelIndex + n;
      // With 10 levels and a highest index of 7, n = 2 gives 9 and is kept, while n = 3 gives 10
      // and is skipped.
      if (index < 0 || index >= schedule.dailyLevelCount) continue;
      int64_t offset = 0;
      // nextDailyUnlock already covers the first level, so n = 1 adds nothing and n = 3 adds two
      // days. On overflow deliveryTime stays empty and the reminder is skipped below.
      if (!__builtin_mul_overflow(int64_t(n - 1), DateTime::TicksPerDay, &offset))
        deliveryTime = Later(schedule.nextDailyUnlock, offset);
    } else {
      // The delay is widened to 64 bits before multiplying, since the tick count could exceed 32
      // bits.
      deliveryTime = Later(schedule.now, int64_t(reminder->delayInSecondsToShowNotification) * DateTime::TicksPerSecond);
    }
    if (!deliveryTime) continue;
    SendNotification(Localize(reminder->titleKey), Localize(reminder->bodyKey), *deliveryTime, std::nullopt, false, {},
                     reminder->Icon());
  }
}
