#pragma once
// Shows notifications through the desktop's notification service (libnotify, loaded when the
// game first needs it so the build never depends on it). Without the library, or when the
// service refuses, Show reports false and the caller logs the notification instead.
#include <string>

namespace Engine {

class DesktopNotifier {
public:
  // Whether libnotify could be loaded and initialised.
  static bool Available();
  // False when nothing was shown; `error` then says why.
  static bool Show(const std::string& title, const std::string& body, const std::string& icon,
                   std::string* error = nullptr);
  // Closes every notification this process has shown and still holds.
  static void CloseAll();
};

}  // namespace Engine
