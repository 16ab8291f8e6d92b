// The browser's notifications (the Notification API) in place of the desktop's service. The
// page shows them itself, on the main thread and at once; a notification the browser refuses
// (no permission, no support) is collected for the main thread to report, as on desktop.
#include "engine/services/notifications/DesktopNotifier.h"

#include <cstdlib>
#include <string>

extern "C" {
// web/library_vermelo.js
int vermelo_web_notifications_available();
// 0 shown, else a reason the caller frees.
char* vermelo_web_notify(const char* title, const char* body, const char* icon);
void vermelo_web_notifications_close();
char* vermelo_web_notification_failures();  // "title: reason" lines, or null
}

namespace Engine {

namespace {

std::string Take(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}

}  // namespace

bool DesktopNotifier::Available() { return vermelo_web_notifications_available() != 0; }

bool DesktopNotifier::Show(const std::string& title, const std::string& body, const std::string& icon,
                           std::string* error) {
  if (!Available()) {
    if (error) *error = "the browser shows no notifications for this page";
    return false;
  }
  const std::string why = Take(vermelo_web_notify(title.c_str(), body.c_str(), icon.c_str()));
  if (why.empty()) return true;
  if (error) *error = why;
  return false;
}

bool DesktopNotifier::Post(const std::string& title, const std::string& body, const std::string& icon,
                           std::string* error) {
  return Show(title, body, icon, error);
}

void DesktopNotifier::CloseAll() { vermelo_web_notifications_close(); }

std::vector<std::string> DesktopNotifier::TakeFailures() {
  std::vector<std::string> out;
  const std::string text = Take(vermelo_web_notification_failures());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace Engine
