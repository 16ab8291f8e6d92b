#pragma once
// Shows notifications through the desktop's notification service (libnotify, loaded when the
// game first needs it so the build never depends on it). The service is reached over D-Bus,
// which can be slow, so Post hands the work to a worker thread and returns at once; what the
// service refused is collected for the main thread to report.
#include <string>
#include <vector>

namespace Engine {

class DesktopNotifier {
public:
  // Whether libnotify could be loaded and initialised.
  static bool Available();
  // Queues the notification for the service; false (with `error`) when there is none.
  static bool Post(const std::string& title, const std::string& body, const std::string& icon,
                   std::string* error = nullptr);
  // Shows it now and waits for the service's answer.
  static bool Show(const std::string& title, const std::string& body, const std::string& icon,
                   std::string* error = nullptr);
  // Closes every notification this process has shown and still holds (queued like Post).
  static void CloseAll();
  // "title: reason" of each posted notification the service refused since the last call.
  static std::vector<std::string> TakeFailures();
};

}  // namespace Engine
