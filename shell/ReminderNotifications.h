#pragma once
// What the shell asks of the local notifications, and the values reminders are scheduled from.
// The app controller drives the notifier through this and hands it plain values; the notifier
// knows nothing of the controller, so each can be built and tested without the other.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "shell/NotificationReminder.h"

// The daily-art calendar and the designer's reminder lists as they stand when the app goes to
// the background.
struct ReminderSchedule {
  using Reminders = std::vector<std::shared_ptr<NotificationReminder>>;
  int64_t now = 0;                 // ticks, local wall clock
  int64_t dailyLevelCount = 0;     // levels in the daily-art group
  int64_t maxDailyLevelIndex = 0;  // the last daily level open now; below 0 none is
  int64_t nextDailyUnlock = 0;     // ticks at which daily level maxDailyLevelIndex + 1 opens
  Reminders dailyArtReminders;     // while some daily level is still to open
  Reminders noDailyArtReminders;   // once every daily level is open
};

class ReminderNotifications {
public:
  virtual ~ReminderNotifications() = default;
  virtual void DismissAllNotifications() = 0;
  virtual void ScheduleNotifications(const ReminderSchedule& schedule) = 0;
  // Reports the player's answer; the local notifications need no prompt, so by default the
  // answer is yes, given at once.
  virtual void AskForPermissionAsync(const std::function<void(bool)>& callback) {
    if (callback) callback(true);
  }
};
