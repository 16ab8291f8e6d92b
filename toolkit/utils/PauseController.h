#pragma once
// The game's pause state: paused when the app goes to the background, and resumed either at
// once or after a countdown in real time. It changes no clock itself; listeners of its events
// freeze and release the game.
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace Kesto::Toolkit {

class PauseController : public Engine::Component {
public:
  bool pauseInEditor = false;
  // Seconds between the resume request and the game going on; 0 or less resumes at once.
  int32_t resumingCountdown = 0;
  bool autoResume = false;
  Engine::Event<> onGamePaused;
  Engine::Event<> onGameResuming;
  Engine::Event<> onGameResumed;

  bool Started() const { return gameStarted; }
  bool Paused() const { return gamePaused; }
  bool Resuming() const { return gameResuming; }

  void StartGame();
  void StopGame();
  // Only while enabled and started. Repeating it raises the paused event again.
  void Pause();
  // No state check: callers decide when a resume makes sense.
  void Resume();
  // Seconds left of the countdown, 0 once it has run out.
  float ResumingRemainingTime() const;

  void Fields(Engine::Archive& ar) override;

protected:
  void Update() override;
  void OnApplicationPause(bool pauseStatus) override;

private:
  void Resumed();

  bool gameStarted = false;
  bool gamePaused = false;
  bool gameResuming = false;
  float resumingTime = 0;  // unscaled time when the countdown began
};

}  // namespace Kesto::Toolkit
