#pragma once
// Plays a level the way a player does: it puts pointer events into the input queue, aimed
// through the camera at paint that the current colour group still needs and that a ball from
// the throw origin reaches (a ray through the physics world), and turns the model with a drag
// when there is none. Its choices follow its seed only, so a run can be repeated. The
// autoplay mode and the end-to-end tests drive the game with it; nothing here touches the
// core directly.
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Component.h"

class CoreController;
class Paintable;
class InputController;

class AutoPlayer : public Engine::Component {
public:
  Engine::Ref<CoreController> core;
  Engine::Ref<InputController> input;
  int holdFrames = 12;  // how long one throwing touch lasts
  uint64_t seed = 1;

  int64_t ballsThrown = 0;
  bool holding = false;

  void Fields(Engine::Archive& ar) override;
  // Its aim from now on follows `value` (--seed).
  void Reseed(uint64_t value);

protected:
  void Awake() override;
  void Update() override;

private:
  bool PickAim(Engine::Vector2& screen);
  void Release();
  // Turns the model with a drag in the bottom band when no paint needed faces the camera.
  void Drag();
  // The model's spin in degrees per second, measured from frame to frame.
  void TrackSpin();
  float spinSpeed = 0;
  void WatchThrows();
  const CoreController* watched = nullptr;
  float inFlightUntil = 0;  // game time by which the balls thrown so far have burst or flown past
  int fruitlessTurns = 0;  // drags in a row after which nothing could be aimed at
  // Holds since the current group's share last rose: many mean the careful aims paint nothing.
  void TrackProgress();
  bool Stalled() const;
  const void* progressGroup = nullptr;
  float bestRatio = -1;
  bool turnDue = false;  // a turn before the next aim
  int throwsSinceGain = 0;
  float lastYaw = 0;
  bool hasYaw = false;
  Engine::Random rng{1};
  int heldFor = 0;
  int dragFrame = -1;
  Engine::Vector2 lastAim{0, 0};
  struct Candidate {
    const Paintable* surface;
    int vertex;
  };
  std::vector<Candidate> candidates;  // kept between frames: no allocation once warm
};
