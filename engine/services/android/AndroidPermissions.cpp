/*
 * Plays the part of a device's permission system from one shared Device record. A request is
 * settled from the granted and neverAsk sets if it can be, otherwise by the scripted answer, and
 * with Wait it is parked until Respond is called. Deliver ends both routes: it records the answer
 * in the sets, then runs the matching callback if one was given.
 */
#include "engine/services/android/AndroidPermissions.h"

#include <optional>
#include <set>

namespace Engine {

namespace {
struct Pending {
  std::string permission;
  AndroidPermissions::Callbacks callbacks;
};
struct Device {
  std::set<std::string> granted, neverAsk;
  AndroidPermissions::Answer answer = AndroidPermissions::Answer::Grant;
  std::optional<Pending> pending;
  int requests = 0;
};
Device& State() {
  static Device d;
  return d;
}

void Deliver(const Pending& p, AndroidPermissions::Answer answer) {
  using A = AndroidPermissions::Answer;
  // Each callback may start a new request; it reads the device as already answered.
  switch (answer) {
    case A::Grant:
      State().granted.insert(p.permission);
      if (p.callbacks.PermissionGranted) p.callbacks.PermissionGranted(p.permission);
      break;
    case A::Deny:
      if (p.callbacks.PermissionDenied) p.callbacks.PermissionDenied(p.permission);
      break;
    case A::DenyAndDontAskAgain:
      State().neverAsk.insert(p.permission);
      if (p.callbacks.PermissionDeniedAndDontAskAgain) p.callbacks.PermissionDeniedAndDontAskAgain(p.permission);
      break;
    // Carries no decision, so nothing is recorded or called; both callers return before they would
    // pass it here.
    case A::Wait: break;
  }
}
}  // namespace

bool AndroidPermissions::HasUserAuthorizedPermission(const std::string& permission) {
  return State().granted.count(permission) > 0;
}

void AndroidPermissions::RequestUserPermission(const std::string& permission, const Callbacks& callbacks) {
  Pending p{permission, callbacks};
  // Requests settled from the two sets open no dialog and leave the counter alone. The granted set
  // is asked first, so it wins if a permission is in both.
  if (State().granted.count(permission)) return Deliver(p, Answer::Grant);
  if (State().neverAsk.count(permission)) return Deliver(p, Answer::DenyAndDontAskAgain);
  ++State().requests;
  if (State().answer == Answer::Wait) {
    // Android shows one dialog at a time; a newer request replaces the open one.
    State().pending = std::move(p);
    return;
  }
  Deliver(p, State().answer);
}

void AndroidPermissions::SetAnswer(Answer answer) { State().answer = answer; }

void AndroidPermissions::SetGranted(const std::string& permission, bool granted) {
  if (granted) {
    State().granted.insert(permission);
    State().neverAsk.erase(permission);
  } else {
    // Leaves neverAsk untouched, so a permission refused for good stays refused after this.
    State().granted.erase(permission);
  }
}

bool AndroidPermissions::HasPendingRequest() { return State().pending.has_value(); }

void AndroidPermissions::Respond(Answer answer) {
  if (!State().pending || answer == Answer::Wait) return;
  // The request is taken out and the slot emptied before delivery, because a callback may park a
  // new request there; clearing the slot afterwards would throw that one away.
  Pending p = std::move(*State().pending);
  State().pending.reset();
  Deliver(p, answer);
}

int AndroidPermissions::RequestCount() { return State().requests; }

void AndroidPermissions::Reset() { State() = Device{}; }

}  // namespace Engine
