/*
 * Loads libnotify at run time and turns each request into calls through its C functions, so the
 * program runs without the library, just without notifications. Post and CloseAll wrap the work in
 * a job for one background thread, while Show makes the same call on the caller's thread. Two
 * locks are involved: Guard() covers the library and its list of shown notifications, and the
 * worker's own mutex covers its jobs and collected failures. Jobs run in the order they were
 * added, so a CloseAll queued after a Post also closes that notification.
 */
#include "engine/services/notifications/DesktopNotifier.h"

#include <dlfcn.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

namespace {

// The few libnotify and GLib entry points used, with their C signatures.
struct GError {
  // The field order and types must match GLib's own GError, because message is read straight out
  // of a struct the library allocated.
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
  // Holds one reference per notification shown, released in CloseAllNow.
  std::vector<void*> shown;
};

// Call this with Guard() held, since it fills the shared struct without a lock of its own.
Lib& Library() {
  static Lib lib;
  if (lib.tried) return lib;
  // Set before loading, so a failed attempt is remembered and not repeated on later calls.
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
  // One missing symbol leaves ok false, so callers that check ok never reach a null pointer.
  if (!init || !lib.create || !lib.show || !lib.close || !lib.unref || !lib.errorFree) return lib;
  lib.ok = init("Vermelo") != 0;
  return lib;
}

std::mutex& Guard() {
  static std::mutex m;
  return m;
}

// Copies the message before freeing the error that owns it. The fallback covers both a missing
// error and an error without text.
std::string TakeError(Lib& lib, GError* err, const char* fallback) {
  if (!err) return fallback;
  std::string text = err->message ? err->message : fallback;
  lib.errorFree(err);
  return text;
}

}  // namespace

bool DesktopNotifier::Available() {
  std::lock_guard lock(Guard());
  return Library().ok;
}

namespace {

bool ShowNow(const std::string& title, const std::string& body, const std::string& icon, std::string* error) {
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
    // Not added to shown, so this reference must be released here.
    lib.unref(n);
    return false;
  }
  lib.shown.push_back(n);
  return true;
}

void CloseAllNow() {
  std::lock_guard lock(Guard());
  Lib& lib = Library();
  for (void* n : lib.shown) {
    GError* err = nullptr;
    // A failed close still drops the reference below; the error is freed here because nobody
    // reports it.
    if (!lib.close(n, &err) && err) lib.errorFree(err);
    lib.unref(n);
  }
  lib.shown.clear();
}

// Runs the service calls in order, away from the frame.
struct Worker {
  std::mutex m;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::vector<std::string> failures;
  bool stop = false;
  // Declared last so the mutex, condition and queue exist before the thread starts using them.
  std::thread thread;

  Worker() : thread([this] { Run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    wake.notify_all();
    thread.join();
  }
  void Add(std::function<void()> job) {
    {
      std::lock_guard lock(m);
      jobs.push_back(std::move(job));
    }
    wake.notify_all();
  }
  void Run() {
    std::unique_lock lock(m);
    while (true) {
      wake.wait(lock, [&] { return stop || !jobs.empty(); });
      // Jobs still queued when stop is set are run first, so the join in the destructor waits for
      // them.
      if (jobs.empty()) return;  // stopping with nothing left
      auto job = std::move(jobs.front());
      jobs.pop_front();
      // Unlocked while the job runs, so Add is not held up by a slow service and a Post job can
      // lock m to record its failure without deadlocking.
      lock.unlock();
      job();
      lock.lock();
    }
  }
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

}  // namespace

bool DesktopNotifier::Show(const std::string& title, const std::string& body, const std::string& icon,
                           std::string* error) {
  return ShowNow(title, body, icon, error);
}

bool DesktopNotifier::Post(const std::string& title, const std::string& body, const std::string& icon,
                           std::string* error) {
  // Also creates the lock and the library state before the worker, so at exit the worker is joined
  // while both still exist.
  if (!Available()) {
    if (error) *error = "libnotify is not available";
    return false;
  }
  // The strings are captured by value because the job outlives this call.
  TheWorker().Add([title, body, icon] {
    std::string why;
    if (ShowNow(title, body, icon, &why)) return;
    Worker& w = TheWorker();
    std::lock_guard lock(w.m);
    w.failures.push_back(title + ": " + why);
  });
  return true;
}

void DesktopNotifier::CloseAll() {
  if (!Available()) return;
  TheWorker().Add([] { CloseAllNow(); });
}

std::vector<std::string> DesktopNotifier::TakeFailures() {
  // Returns early so that no thread is started just to find an empty list.
  if (!Available()) return {};
  Worker& w = TheWorker();
  std::lock_guard lock(w.m);
  return std::exchange(w.failures, {});
}

}  // namespace Engine
