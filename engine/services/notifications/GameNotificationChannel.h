#pragma once
// A notification channel: how the system presents the notifications posted to it.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

enum class NotificationStyle : int32_t { None = 0, Popup = 1 };
enum class NotificationPrivacy : int32_t { Public = 0, Private = 1, Secret = 2 };

struct GameNotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  bool showsBadge = true;
  bool showsLights = false;
  bool vibrates = true;
  bool highPriority = false;
  NotificationStyle style = NotificationStyle::Popup;
  NotificationPrivacy privacy = NotificationPrivacy::Public;
  std::vector<int64_t> vibrationPattern;  // empty: the platform's default
};

}  // namespace Engine
