/*
 * Loads libnotify on the first call that needs it and sends notifications through function
 * pointers looked up by name. Each public call takes Guard() and then goes through Library(), so
 * loading is tried once and one thread at a time uses the shared state. Show keeps what it has
 * shown in a list, and CloseAll closes and releases that list.
 */
#include "engine/services/DesktopNotifier.h"

#include <dlfcn.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace Engine {

namespace {

// The few libnotify and GLib entry points used, with their C signatures.
struct GError {
  // Field order and widths must match GLib's own GError: TakeError reads message through a pointer
  // the library fills in.
  uint32_t domain;
  int code;
  char* message;
};
using NotifyInit = int (*)(const char*);
using NotificationNew = void* (*)(const char*, const char*, const char*);
using NotificationShow = int (*)(void*, GError**);
using NotificationClose = int (*)(void*, GError**);
using ObjectUnref = void (*)(void*);
using ErrorFree = void (*)(GError*);

struct Lib {
  bool tried = false;
  bool ok = false;
  NotificationNew create = nullptr;
  NotificationShow show = nullptr;
  NotificationClose close = nullptr;
  ObjectUnref unref = nullptr;
  ErrorFree errorFree = nullptr;
  std::vector<void*> shown;
};

Lib& Library() {
  static Lib lib;
  if (lib.tried) return lib;
  // Set before the attempt, so a failed load is remembered too and not tried again in this
  // process.
  lib.tried = true;
  void* handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return lib;
  // GLib's symbols come with libnotify's own dependencies.
  auto init = reinterpret_cast<NotifyInit>(dlsym(handle, "notify_init"));
  lib.create = reinterpret_cast<NotificationNew>(dlsym(handle, "notify_notification_new"));
  lib.show = reinterpret_cast<NotificationShow>(dlsym(handle, "notify_notification_show"));
  lib.close = reinterpret_cast<NotificationClose>(dlsym(handle, "notify_notification_close"));
  lib.unref = reinterpret_cast<ObjectUnref>(dlsym(handle, "g_object_unref"));
  lib.errorFree = reinterpret_cast<ErrorFree>(dlsym(handle, "g_error_free"));
  // One missing symbol leaves ok false even though other pointers may be set, so Show tests ok and
  // not the pointers.
  if (!init || !lib.create || !lib.show || !lib.close || !lib.unref || !lib.errorFree) return lib;
  lib.ok = init("Vermelo") != 0;
  return lib;
}

std::mutex& Guard() {
  static std::mutex m;
  return m;
}

std::string TakeError(Lib& lib, GError* err, const char* fallback) {
  if (!err) return fallback;
  // Copied before the error is freed, since message belongs to it.
  std::string text = err->message ? err->message : fallback;
  lib.errorFree(err);
  return text;
}

}  // namespace

bool DesktopNotifier::Available() {
  std::lock_guard lock(Guard());
  return Library().ok;
}

bool DesktopNotifier::Show(const std::string& title, const std::string& body, const std::string& icon,
                           std::string* error) {
  std::lock_guard lock(Guard());
  Lib& lib = Library();
  if (!lib.ok) {
    if (error) *error = "libnotify is not available";
    return false;
  }
  void* n = lib.create(title.c_str(), body.c_str(), icon.empty() ? nullptr : icon.c_str());
  if (!n) {
    if (error) *error = "libnotify made no notification";
    return false;
  }
  GError* err = nullptr;
  if (!lib.show(n, &err)) {
    std::string why = TakeError(lib, err, "the notification service refused it");
    if (error) *error = why;
    // A refused notification never enters the list, so CloseAll would not release it.
    lib.unref(n);
    return false;
  }
  lib.shown.push_back(n);
  return true;
}

void DesktopNotifier::CloseAll() {
  std::lock_guard lock(Guard());
  Lib& lib = Library();
  // Needs no test of ok: only Show adds entries, and only once the library has loaded.
  for (void* n : lib.shown) {
    GError* err = nullptr;
    if (!lib.close(n, &err) && err) lib.errorFree(err);
    lib.unref(n);
  }
  lib.shown.clear();
}

}  // namespace Engine
