#include "engine/platform/web/WebPlatform.h"

#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/services/analytics/AnalyticsClient.h"
#include "engine/services/notifications/NotificationPermission.h"
#include "engine/services/share/ShareSheet.h"

extern "C" {
// web/library_vermelo.js
int vermelo_web_open_url(const char* url);
int vermelo_web_share(const char* path);  // 0: unreadable, 1: share sheet, 2: downloaded
void vermelo_web_vibrate(int milliseconds);
void vermelo_web_notification_permission_request();
int vermelo_web_notification_permission_answer();  // -1 while the player has not answered
int vermelo_web_storage_refused();
void vermelo_web_post(int id, const char* url, const char* body, int timeoutMilliseconds);
int vermelo_web_post_finished(int* ok, char** error);
char* vermelo_web_query();
}

namespace Engine {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += char(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The flags that take no value: "?ar=1" means "--ar", "?ar=0" leaves it out.
const std::set<std::string>& Switches() {
  static const std::set<std::string> s = {"headless", "help", "pause-at-exit", "ar"};
  return s;
}
// The game's flags that take a value. Any other name in the address is not ours: sites add
// their own (fbclid, utm_source, ...) to links they pass on, and the game must still start.
const std::set<std::string>& Options() {
  static const std::set<std::string> s = {"data-dir", "assets-dir", "frames",   "seed",
                                          "autoplay", "screenshot", "analytics", "model"};
  return s;
}

}  // namespace

std::vector<std::string> WebPlatform::QueryArguments(const std::string& query) {
  std::vector<std::string> args;
  size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    const std::string name = Decode(part.substr(0, eq));
    if (name.empty()) continue;
    if (!Switches().count(name) && !Options().count(name)) {
      Log::Info("The page address's '" + name + "' is not one of the game's settings; ignored");
      continue;
    }
    if (eq == std::string::npos) {
      args.push_back("--" + name);
      continue;
    }
    const std::string value = Decode(part.substr(eq + 1));
    if (Switches().count(name)) {
      if (value != "0" && value != "false") args.push_back("--" + name);
      continue;
    }
    args.push_back("--" + name);
    args.push_back(value);
  }
  return args;
}

std::string WebPlatform::PageQuery() {
  char* q = vermelo_web_query();
  std::string s = q ? q : "";
  std::free(q);
  return s;
}

namespace {
struct PermissionWait {
  std::vector<NotificationPermission::Answer> answers;
  double deadline = 0;
  int framesLeft = 0;
};
PermissionWait& Waiting() {
  static PermissionWait w;
  return w;
}

// Analytics' requests out and its timers, both settled in Poll on the main thread.
struct AnalyticsWork {
  int nextId = 1;
  std::map<int, AnalyticsTransport::Done> posts;
  std::vector<std::pair<double, std::function<void()>>> timers;  // due time, what runs
};
AnalyticsWork& Analytics() {
  static AnalyticsWork a;
  return a;
}
}  // namespace

void WebPlatform::Install() {
  // Links open in a new tab; the same safety rule as the desktop's applies before this.
  Application::SetUrlHandler([](const std::string& url) {
    if (!vermelo_web_open_url(url.c_str())) Log::Warning("The browser refused to open " + url);
  });
  // The picture goes to the Web Share API where the browser has it, else it is downloaded.
  ShareSheet::SetHandler([](const std::string& path) {
    switch (vermelo_web_share(path.c_str())) {
      case 1: return ShareSheet::Result::Handed;
      case 2: return ShareSheet::Result::Downloaded;
      default:
        Log::Warning("The browser cannot share " + path);
        return ShareSheet::Result::NothingToShare;
    }
  });
  // Analytics sends with fetch: the page has no thread to give the desktop's sender.
  AnalyticsTransport transport;
  transport.post = [](const std::string& url, const std::string& body, long timeoutSeconds,
                      AnalyticsTransport::Done done) {
    AnalyticsWork& a = Analytics();
    const int id = a.nextId++;
    a.posts[id] = std::move(done);
    vermelo_web_post(id, url.c_str(), body.c_str(), int(timeoutSeconds * 1000));
  };
  transport.after = [](double seconds, std::function<void()> run) {
    Analytics().timers.emplace_back(emscripten_get_now() + seconds * 1000, std::move(run));
  };
  AnalyticsClient::UseTransport(std::move(transport));
  // The browser asks the player; the answer comes back through Poll.
  NotificationPermission::SetRequest([](NotificationPermission::Answer answer) {
    PermissionWait& w = Waiting();
    const bool first = w.answers.empty();
    w.answers.push_back(std::move(answer));
    if (!first) return;  // one prompt answers every question asked while it is open
    w.deadline = emscripten_get_now() + PermissionWaitMilliseconds;
    w.framesLeft = PermissionWaitFrames;
    vermelo_web_notification_permission_request();
    // Decided before (granted or blocked for this site), or no notifications at all: at once,
    // as on desktop.
    if (vermelo_web_notification_permission_answer() >= 0) Poll();
  });
}

void WebPlatform::Poll() {
  PermissionWait& w = Waiting();
  if (!w.answers.empty()) {
    const int answer = vermelo_web_notification_permission_answer();
    const bool late = answer < 0 && (emscripten_get_now() > w.deadline || --w.framesLeft < 0);
    if (answer >= 0 || late) {
      if (late) Log::Info("The notification prompt is still open; going on without notifications for now");
      std::vector<NotificationPermission::Answer> answers;
      answers.swap(w.answers);
      for (auto& a : answers) a(answer == 1);
    }
  }
  AnalyticsWork& a = Analytics();
  int ok = 0;
  char* error = nullptr;
  while (const int id = vermelo_web_post_finished(&ok, &error)) {
    const std::string why = error ? error : "";
    std::free(error);
    auto it = a.posts.find(id);
    if (it == a.posts.end()) continue;
    AnalyticsTransport::Done done = std::move(it->second);
    a.posts.erase(it);
    done(ok != 0, why);
  }
  if (!a.timers.empty()) {
    const double now = emscripten_get_now();
    std::vector<std::function<void()>> due;
    for (auto it = a.timers.begin(); it != a.timers.end();)
      if (it->first <= now) {
        due.push_back(std::move(it->second));
        it = a.timers.erase(it);
      } else {
        ++it;
      }
    for (auto& run : due) run();  // may set new timers
  }
  // The page's storage request answers some time after start; the settings read it.
  static int64_t polls = 0;
  if (polls++ % 30 == 0) Application::SetStorageMayBeCleared(vermelo_web_storage_refused() != 0);
}

namespace {
struct FrameTimes {
  double last = 0, total = 0;
  int64_t count = 0;
};
FrameTimes& Times() {
  static FrameTimes t;
  return t;
}
}  // namespace

void WebPlatform::RecordFrame(double ms) {
  FrameTimes& t = Times();
  t.last = ms;
  t.total += ms;
  ++t.count;
}
double WebPlatform::LastFrameMilliseconds() { return Times().last; }
double WebPlatform::MeanFrameMilliseconds() { return Times().count ? Times().total / double(Times().count) : 0; }
int64_t WebPlatform::FramesRecorded() { return Times().count; }

void WebPlatform::Vibrate(int64_t milliseconds) {
  if (milliseconds > 0) vermelo_web_vibrate(int(milliseconds > 10000 ? 10000 : milliseconds));
}

}  // namespace Engine
