#pragma once
// The game's side of the local notifications: the one channel, sending a notification, the
// permission request, and the reminder rules run when the app goes to the background. Sits
// beside the platform's notification manager on the same object; the app controller refers to
// it and hands it the calendar as values, so it needs nothing of the controller.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/services/notifications/GameNotificationChannel.h"
#include "engine/services/notifications/GameNotificationsManager.h"
#include "shell/ReminderNotifications.h"

class NotificationSystem : public Engine::Component, public ReminderNotifications {
public:
  static constexpr const char* DefaultChannelId = "default_channel";
  static Engine::GameNotificationChannel DefaultChannel();

  void Initialize();
  bool IsInitialized() const;
  void DismissAllNotifications() override;
  // No prompt is shown: the answer, yes, comes before this returns.
  void AskForPermissionAsync(const std::function<void(bool)>& callback) override;
  void SendNotification(const std::string& title, const std::string& body, int64_t deliveryTime,
                        std::optional<int32_t> badgeNumber = std::nullopt, bool reschedule = false,
                        const std::string& channelId = {}, const std::string& smallIcon = {},
                        const std::string& largeIcon = {});
  // The reminders of the list that fits the daily-art calendar, each at its due time: a delay
  // after `schedule.now`, or the opening of the n-th daily level to come (skipped when the
  // group has no such level).
  void ScheduleNotifications(const ReminderSchedule& schedule) override;

protected:
  void Awake() override;
  void Start() override;

private:
  Engine::Routine PermissionRoutine(std::function<void(bool)> callback);
  std::string Localize(const std::string& key) const;

  Engine::Ref<Engine::GameNotificationsManager> gameNotificationsManager;
};
