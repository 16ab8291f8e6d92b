/*
 * Tracks whether the game is started, paused or counting down to a resume, and raises events as it
 * pauses and resumes. Resume either finishes at once through Resumed, or notes the time and leaves
 * Update to call Resumed when the countdown is over. A paused game still counts as paused during
 * that countdown. StartGame and StopGame clear the pause and the countdown without raising an
 * event.
 */
#include "toolkit/utils/PauseController.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Kesto::Toolkit {

void PauseController::StartGame() {
  gameResuming = false;
  gameStarted = true;
  gamePaused = false;
}

void PauseController::StopGame() {
  gameResuming = false;
  gameStarted = false;
  gamePaused = false;
}

void PauseController::Pause() {
  if (!enabled() || !gameStarted) return;
  // Cancels a running countdown, so that Update does not resume a game that has just been paused
  // again.
  gameResuming = false;
  onGamePaused.Invoke();
  // Set after the event, so listeners of onGamePaused still read Paused() as false.
  gamePaused = true;
}

void PauseController::Resume() {
  if (resumingCountdown <= 0) {
    Resumed();
    return;
  }
  gameResuming = true;
  // Noted before the event so its listeners already read the full countdown.
  resumingTime = Engine::Time::unscaledTime();
  onGameResuming.Invoke();
}

void PauseController::Resumed() {
  gameResuming = false;
  onGameResumed.Invoke();
  gamePaused = false;
}

float PauseController::ResumingRemainingTime() const {
  float elapsed = Engine::Time::unscaledTime() - resumingTime;
  // With a countdown of 3 and 1.2 seconds elapsed this gives 1.8; beyond 3 seconds it gives 0, not
  // a negative number.
  return elapsed > float(resumingCountdown) ? 0.0f : float(resumingCountdown) - elapsed;
}

void PauseController::Update() {
  if (gameResuming && Engine::Time::unscaledTime() - resumingTime > float(resumingCountdown)) Resumed();
}

void PauseController::OnApplicationPause(bool pauseStatus) {
  if (Engine::Application::isEditor() && !pauseInEditor) return;
  if (pauseStatus) {
    if (!gamePaused && gameStarted) Pause();
  } else if (gamePaused && gameStarted && autoResume) {
    // If a countdown is already running, this starts it again at its full length.
    Resume();
  }
}

void PauseController::Fields(Engine::Archive& ar) {
  ar("pauseInEditor", pauseInEditor);
  ar("resumingCountdown", resumingCountdown);
  ar("autoResume", autoResume);
  ar("onGamePaused", onGamePaused);
  ar("onGameResuming", onGameResuming);
  ar("onGameResumed", onGameResumed);
}

VERMELO_COMPONENT(Kesto::Toolkit::PauseController, "PauseController");

namespace {
// What scene data may call from events (buttons, animations).
struct PauseControllerMethods {
  PauseControllerMethods() {
    using Engine::ComponentRegistry;
    auto self = [](Engine::Object* o) { return static_cast<PauseController*>(o); };
    ComponentRegistry::RegisterMethod("PauseController", "StartGame",
                                      [self](Engine::Object* o, const auto&) { self(o)->StartGame(); });
    ComponentRegistry::RegisterMethod("PauseController", "StopGame",
                                      [self](Engine::Object* o, const auto&) { self(o)->StopGame(); });
    ComponentRegistry::RegisterMethod("PauseController", "Pause",
                                      [self](Engine::Object* o, const auto&) { self(o)->Pause(); });
    ComponentRegistry::RegisterMethod("PauseController", "Resume",
                                      [self](Engine::Object* o, const auto&) { self(o)->Resume(); });
  }
} pauseControllerMethods;
}  // namespace

}  // namespace Kesto::Toolkit
