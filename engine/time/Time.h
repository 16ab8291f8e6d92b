#pragma once
// The frame's view of time. The loop (Scene::Frame) writes it; game code reads it. Tests drive
// frames with exact durations, so nothing here reads a real clock.
#include <cstdint>

namespace Engine {

class Time {
public:
  // Scaled game clock as seen by the current frame or fixed step.
  static float time() { return state().time; }
  static float deltaTime() { return state().inFixedStep ? state().fixedDeltaTime : state().deltaTime; }
  static float unscaledTime() { return state().unscaledTime; }
  static float unscaledDeltaTime() { return state().unscaledDeltaTime; }
  static float fixedDeltaTime() { return state().fixedDeltaTime; }
  static float timeScale() { return state().timeScale; }
  static int64_t frameCount() { return state().frameCount; }
  static bool inFixedTimeStep() { return state().inFixedStep; }

  static void SetTimeScale(float scale) { state().timeScale = scale < 0 ? 0 : scale; }
  static void SetFixedDeltaTime(float dt) { state().fixedDeltaTime = dt > 0 ? dt : 0.02f; }

  struct State {
    float time = 0;
    float deltaTime = 0;
    float unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float fixedTime = 0;  // game time reached by fixed steps
    int64_t frameCount = 0;
    bool inFixedStep = false;
    // Doubles underneath, so long runs do not lose precision.
    double timeAcc = 0, unscaledAcc = 0, fixedAcc = 0;
  };
  static State& state() {
    static State s;
    return s;
  }
  static void Reset() { state() = State{}; }
};

}  // namespace Engine
