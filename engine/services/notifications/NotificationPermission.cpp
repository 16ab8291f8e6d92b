/*
 * Passes a permission question to the installed request, or answers yes on the spot when none is
 * installed.
 */
#include "engine/services/notifications/NotificationPermission.h"

#include <utility>

namespace Engine {

namespace {
NotificationPermission::Request& Installed() {
  static NotificationPermission::Request request;
  return request;
}
}  // namespace

NotificationPermission::Request NotificationPermission::SetRequest(Request request) {
  return std::exchange(Installed(), std::move(request));
}

void NotificationPermission::Ask(Answer answer) {
  // Replaced by a no-op, because calling an empty function would throw.
  if (!answer) answer = [](bool) {};
  if (Installed())
    Installed()(std::move(answer));
  else
    answer(true);
}

}  // namespace Engine
