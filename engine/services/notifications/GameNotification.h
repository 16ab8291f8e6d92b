#pragma once
// One local notification as the game fills it in before scheduling.
#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

struct GameNotification {
  std::optional<int32_t> id;  // given by the manager when scheduled without one
  std::string title;
  std::string body;
  std::string group;  // the channel it is posted to
  std::optional<int64_t> deliveryTime;  // DateTime ticks; none: as soon as possible
  std::string smallIcon;
  std::string largeIcon;
  std::optional<int32_t> badgeNumber;
};

// A scheduled notification waiting for its delivery time.
struct PendingNotification {
  GameNotification notification;
  // Whether the game wants it scheduled again when it comes back from the background.
  bool reschedule = false;
};

}  // namespace Engine
