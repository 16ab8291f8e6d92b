/*
 * Keeps scheduled notifications in a list that mirrors a JSON file, and presents them when they
 * fall due. Initialize must succeed first: it checks the channels and loads the file, and until
 * then scheduling, cancelling and the frame update do nothing. Scheduling, cancelling, changing
 * the reschedule flag and presenting due entries each rewrite the whole file. Update moves due
 * entries from the pending list to the displayed one, through either an installed presenter or the
 * desktop notifier.
 */
#include "engine/services/notifications/GameNotificationsManager.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/notifications/DesktopNotifier.h"

namespace Engine {

VERMELO_COMPONENT(GameNotificationsManager, "GameNotificationsManager");

namespace {

// An empty function here means the desktop notifier is used.
GameNotificationsManager::Presenter& CurrentPresenter() {
  static GameNotificationsManager::Presenter presenter;
  return presenter;
}

// With the desktop notifier, true means only that the notification was queued; a later refusal
// comes back through TakeFailures in Update.
bool Present(const GameNotification& n, std::string* error) {
  if (auto& p = CurrentPresenter()) return p(n, error);
  return DesktopNotifier::Post(n.title, n.body, n.smallIcon, error);
}

Json ToJson(const PendingNotification& p) {
  const GameNotification& n = p.notification;
  Json j = Json::object();
  j["id"] = n.id ? Json(*n.id) : Json(nullptr);
  j["title"] = n.title;
  j["body"] = n.body;
  j["group"] = n.group;
  j["deliveryTime"] = n.deliveryTime ? Json(*n.deliveryTime) : Json(nullptr);
  // Written for people reading the file; FromJson takes the time from deliveryTime alone.
  j["deliveryDate"] = n.deliveryTime ? Json(DateTime::ToString(*n.deliveryTime)) : Json(nullptr);
  j["smallIcon"] = n.smallIcon;
  j["largeIcon"] = n.largeIcon;
  j["badgeNumber"] = n.badgeNumber ? Json(*n.badgeNumber) : Json(nullptr);
  j["reschedule"] = p.reschedule;
  return j;
}

// Entries that do not read cleanly are dropped one by one, not the whole queue.
bool FromJson(const Json& j, PendingNotification& p) {
  if (!j.is_object()) return false;
  GameNotification& n = p.notification;
  // A missing or null key keeps the default and counts as success; only a value of another type
  // rejects the entry.
  auto text = [&](const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  };
  auto id = j.find("id");
  if (id == j.end() || !id->is_number_integer()) return false;
  const int64_t idValue = id->get<int64_t>();
  // Checked in 64 bits before narrowing: an id of 3000000000 is above 2147483647, so the entry is
  // dropped instead of wrapping to a negative id.
  if (idValue < INT32_MIN || idValue > INT32_MAX) return false;
  n.id = int32_t(idValue);
  if (!text("title", n.title) || !text("body", n.body) || !text("group", n.group) ||
      !text("smallIcon", n.smallIcon) || !text("largeIcon", n.largeIcon))
    return false;
  if (auto t = j.find("deliveryTime"); t != j.end() && !t->is_null()) {
    if (!t->is_number_integer()) return false;
    n.deliveryTime = t->get<int64_t>();
  }
  if (auto b = j.find("badgeNumber"); b != j.end() && !b->is_null()) {
    if (!b->is_number_integer()) return false;
    const int64_t v = b->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    n.badgeNumber = int32_t(v);
  }
  // Unlike the other fields, a value of the wrong type is ignored here and the flag stays false.
  if (auto r = j.find("reschedule"); r != j.end() && r->is_boolean()) p.reschedule = r->get<bool>();
  return true;
}

}  // namespace

// Saves at once, so the new flag is in the file even if the game ends before another change.
void PendingNotificationEntry::SetReschedule(bool value) {
  pending.reschedule = value;
  if (owner) owner->SaveQueue();
}

void GameNotificationsManager::Fields(Archive& ar) {
  ar("mode", mode);
  ar("queueFileName", queueFileName);
}

// Swaps the presenter for all managers, since it is shared; passing the returned one back restores
// the earlier state.
GameNotificationsManager::Presenter GameNotificationsManager::SetPresenter(Presenter presenter) {
  Presenter old = std::move(CurrentPresenter());
  CurrentPresenter() = std::move(presenter);
  return old;
}

std::string GameNotificationsManager::QueuePath() const {
  // Only a file name: the setting cannot point outside the data directory.
  std::filesystem::path name = std::filesystem::path(queueFileName).filename();
  // A setting of "a/b/q.json" is reduced to q.json, while "logs/" has no file name left and falls
  // back to the default.
  if (name.empty() || name == "." || name == "..") name = "notifications.json";
  return (std::filesystem::path(Application::persistentDataPath()) / name).string();
}

// The checks come before any member is changed, so a throw for bad channels or a missing data
// directory leaves the manager uninitialised and the call can be repeated. Once it has succeeded,
// further calls are ignored, even with other channels.
void GameNotificationsManager::Initialize(const std::vector<GameNotificationChannel>& list) {
  if (initialized) return;
  if (list.empty()) throw std::runtime_error("notifications need at least one channel");
  std::set<std::string> ids;
  for (const auto& c : list) {
    if (c.id.empty()) throw std::runtime_error("a notification channel has no id");
    if (!ids.insert(c.id).second) throw std::runtime_error("notification channel " + c.id + " is listed twice");
  }
  if (Application::persistentDataPath().empty())
    throw std::runtime_error("notifications need a data directory for their queue");
  channels = list;
  LoadQueue();
  initialized = true;
}

void GameNotificationsManager::LoadQueue() {
  pending.clear();
  std::string text;
  if (!ReadWholeFile(QueuePath(), text)) return;  // no queue yet
  // Parsing without exceptions yields a discarded value for broken text. That is not an object, so
  // it ends in the same warning as a file without a notifications array.
  Json root = Json::parse(text, nullptr, false);
  const Json* list = nullptr;
  if (root.is_object())
    if (auto it = root.find("notifications"); it != root.end() && it->is_array()) list = &*it;
  if (!list) {
    Log::Warning("The notification queue " + QueuePath() + " cannot be read; it starts empty", this);
    return;
  }
  int dropped = 0;
  for (const Json& j : *list) {
    PendingNotificationEntry entry;
    if (!FromJson(j, entry.pending)) {
      ++dropped;
      continue;
    }
    // Needed so that SetReschedule on a loaded entry can save the queue.
    entry.owner = this;
    nextId = std::max(nextId, *entry.pending.notification.id + 1);
    pending.push_back(std::move(entry));
  }
  if (dropped) Log::Warning(std::to_string(dropped) + " unreadable entries of the notification queue were dropped", this);
}

// A failed write is logged and the list in memory stays as it is, so the next change tries to
// write everything again.
void GameNotificationsManager::SaveQueue() {
  Json list = Json::array();
  for (const auto& e : pending) list.push_back(ToJson(e.pending));
  Json root = Json::object();
  root["notifications"] = std::move(list);
  std::string error;
  if (!WriteFileAtomically(QueuePath(), root.dump(2) + "\n", &error))
    Log::Error("Cannot write the notification queue: " + error, this);
}

std::shared_ptr<GameNotification> GameNotificationsManager::CreateNotification() {
  if (!initialized) return nullptr;
  return std::make_shared<GameNotification>();
}

PendingNotificationEntry* GameNotificationsManager::ScheduleNotification(const GameNotification& notification) {
  if (!initialized) return nullptr;
  PendingNotificationEntry entry;
  entry.owner = this;
  entry.pending.notification = notification;
  GameNotification& n = entry.pending.notification;
  // An id of zero or below is treated like none. With nextId at 4, a notification without an id
  // gets 4, and one scheduled with id 9 moves nextId to 10.
  if (!n.id || *n.id <= 0) n.id = nextId;
  // Skipped for the largest id, where adding one would overflow.
  if (*n.id < INT32_MAX) nextId = std::max(nextId, *n.id + 1);
  if (std::none_of(channels.begin(), channels.end(), [&](const auto& c) { return c.id == n.group; }))
    Log::Warning("Notification " + std::to_string(*n.id) + " names no known channel '" + n.group + "'", this);
  pending.push_back(std::move(entry));
  SaveQueue();
  // The list keeps this address stable while other entries come and go. It dangles once this entry
  // is presented by Update or the queue is cancelled.
  return &pending.back();
}

// Touches only what was already presented; pending entries and the queue file stay.
void GameNotificationsManager::DismissAllNotifications() {
  if (!initialized) return;
  DesktopNotifier::CloseAll();
  displayed.clear();
}

void GameNotificationsManager::CancelAllNotifications() {
  if (!initialized) return;
  // Invalidates the entry pointers handed out by ScheduleNotification.
  pending.clear();
  SaveQueue();
}

void GameNotificationsManager::Update() {
  if (!initialized || mode != OperatingMode::QueueAndShow) return;
  // An installed presenter reports failure directly, so only the desktop path has late refusals to
  // collect.
  if (!CurrentPresenter())
    for (const std::string& failure : DesktopNotifier::TakeFailures())
      Log::Info("Notification not shown by the desktop (" + failure + ")", this);
  if (pending.empty()) return;
  const int64_t now = DateTime::Now();
  bool changed = false;
  for (auto it = pending.begin(); it != pending.end();) {
    const GameNotification& n = it->pending.notification;
    // An entry without a delivery time is due on the first update, and one whose time equals now
    // is due as well.
    if (n.deliveryTime && *n.deliveryTime > now) {
      ++it;
      continue;
    }
    std::string error;
    if (Present(n, &error))
      Log::Info("Notification shown: " + n.title, this);
    else
      Log::Info("Notification due (" + error + "): " + n.title + " - " + n.body, this);
    // Copied before the erase, because n refers into the entry being removed.
    displayed.push_back(n);
    // Removed whether or not it could be shown, so a failed one is logged once and not retried.
    it = pending.erase(it);
    changed = true;
  }
  // One write covers all entries that fell due this frame.
  if (changed) SaveQueue();
}

}  // namespace Engine
