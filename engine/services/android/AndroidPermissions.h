#pragma once
// Android's runtime permissions, as the permission plug-in offers them: whether one is
// granted, and a request that calls back once with the player's answer. This build answers
// from a simulated device; tests script the player's answer, or hold it and give it later,
// as the real dialog does.
#include <functional>
#include <string>

namespace Engine {

class AndroidPermissions {
public:
  struct Callbacks {
    std::function<void(const std::string&)> PermissionGranted;
    std::function<void(const std::string&)> PermissionDenied;
    std::function<void(const std::string&)> PermissionDeniedAndDontAskAgain;
  };
  // What the simulated player answers.
  enum class Answer { Grant, Deny, DenyAndDontAskAgain, Wait };

  static bool HasUserAuthorizedPermission(const std::string& permission);
  // A granted permission answers at once; one refused with "don't ask again" is refused at once
  // with that answer; otherwise the player's answer decides (Wait keeps the request open).
  static void RequestUserPermission(const std::string& permission, const Callbacks& callbacks);

  // ---- the simulated device ----
  static void SetAnswer(Answer answer);  // Grant until a test says otherwise
  static void SetGranted(const std::string& permission, bool granted);
  static bool HasPendingRequest();
  // Gives the open request its answer (Wait leaves it open).
  static void Respond(Answer answer);
  static int RequestCount();  // dialogs shown since the last Reset
  // Nothing granted, nothing pending, Grant as the answer.
  static void Reset();
};

}  // namespace Engine
