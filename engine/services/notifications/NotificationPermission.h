#pragma once
// The player's permission to be sent notifications, as the platform asks for it. The desktop
// needs none: the answer is yes at once. A platform that must ask the player (a browser page)
// installs its own request, which answers later on the main thread.
#include <functional>

namespace Engine {

class NotificationPermission {
public:
  using Answer = std::function<void(bool granted)>;
  using Request = std::function<void(Answer answer)>;

  // Installs the platform's request (empty: the desktop's yes); returns the one before.
  static Request SetRequest(Request request);
  // Asks; `answer` runs exactly once, at once or later.
  static void Ask(Answer answer);
};

}  // namespace Engine
