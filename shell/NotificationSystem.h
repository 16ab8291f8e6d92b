#pragma once
// The game's side of the local notifications: the one channel, sending a notification, the
// permission request, and the reminder rules the app controller runs when the app goes to
// the background. Sits beside the platform's notification manager on the same object and
// plugs itself into the app controller.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/services/notifications/GameNotificationChannel.h"
#include "engine/services/notifications/GameNotificationsManager.h"
#include "shell/AppController.h"

class NotificationSystem : public Engine::Component, public AppController::Notifications {
public:
  static constexpr const char* DefaultChannelId = "default_channel";
  static Engine::GameNotificationChannel DefaultChannel();

  // Designer reference; empty means the scene's app controller.
  Engine::Ref<AppController> app;

  void Fields(Engine::Archive& ar) override;

  void Initialize();
  bool IsInitialized() const;
  void DismissAllNotifications() override;
  // No prompt is shown: the answer, yes, comes before this returns.
  void AskForPermissionAsync(const std::function<void(bool)>& callback) override;
  void SendNotification(const std::string& title, const std::string& body, int64_t deliveryTime,
                        std::optional<int32_t> badgeNumber = std::nullopt, bool reschedule = false,
                        const std::string& channelId = {}, const std::string& smallIcon = {},
                        const std::string& largeIcon = {});
  // The designer's reminders for the current daily-art state, each at its due time.
  void ScheduleNotifications() override;

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  Engine::Routine PermissionRoutine(std::function<void(bool)> callback);
  AppController* App() const;
  void PlugIn();
  std::string Localize(const std::string& key) const;

  Engine::Ref<Engine::GameNotificationsManager> gameNotificationsManager;
};
