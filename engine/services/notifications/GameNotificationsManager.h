#pragma once
// The platform's local notifications: channels, scheduling and removal. On desktop the
// scheduled notifications wait in a queue file in the data directory (so they outlive the
// run that scheduled them), and while the game runs a due one is shown through the desktop's
// notification service, or logged where there is none.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/services/notifications/GameNotification.h"
#include "engine/services/notifications/GameNotificationChannel.h"

namespace Engine {

class GameNotificationsManager;

// A scheduled notification as the manager keeps it; changing it rewrites the queue.
class PendingNotificationEntry {
public:
  const GameNotification& Notification() const { return pending.notification; }
  bool Reschedule() const { return pending.reschedule; }
  void SetReschedule(bool value);

private:
  friend class GameNotificationsManager;
  PendingNotification pending;
  GameNotificationsManager* owner = nullptr;
};

class GameNotificationsManager : public Component {
public:
  enum class OperatingMode : int32_t {
    Queue = 0,         // keep the queue file only
    QueueAndShow = 1,  // also show due notifications while the game runs
  };

  // Designer settings.
  OperatingMode mode = OperatingMode::QueueAndShow;
  std::string queueFileName = "notifications.json";  // inside the data directory

  void Fields(Archive& ar) override;

  // Reads the queue left by an earlier run. Throws std::runtime_error for an empty or
  // inconsistent channel list; a damaged queue file is logged and starts empty.
  void Initialize(const std::vector<GameNotificationChannel>& channels);
  bool Initialized() const { return initialized; }
  const std::vector<GameNotificationChannel>& Channels() const { return channels; }

  // A blank notification to fill in; null before Initialize.
  std::shared_ptr<GameNotification> CreateNotification();
  // Adds it to the queue (an id is given when it has none); null before Initialize.
  PendingNotificationEntry* ScheduleNotification(const GameNotification& notification);
  // Removes the notifications shown by this app.
  void DismissAllNotifications();
  // Empties the queue.
  void CancelAllNotifications();

  const std::list<PendingNotificationEntry>& PendingNotifications() const { return pending; }
  size_t DisplayedCount() const { return displayed.size(); }
  std::string QueuePath() const;

  // What shows a due notification; false when it could not be shown. The default is the
  // desktop's notification service. Returns the previous one (tests).
  using Presenter = std::function<bool(const GameNotification&, std::string* error)>;
  static Presenter SetPresenter(Presenter presenter);

protected:
  void Update() override;

private:
  friend class PendingNotificationEntry;
  void SaveQueue();
  void LoadQueue();

  bool initialized = false;
  std::vector<GameNotificationChannel> channels;
  std::list<PendingNotificationEntry> pending;
  std::vector<GameNotification> displayed;
  int32_t nextId = 1;
};

}  // namespace Engine
