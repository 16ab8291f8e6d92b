#pragma once
// Plays a level the way a player does: it puts pointer events into the input queue, aimed
// through the camera at paint that the current colour group still needs. The autoplay mode
// and the end-to-end tests drive the game with it; nothing here touches the core directly.
#include <cstdint>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/Component.h"

class CoreController;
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

protected:
  void Awake() override;
  void Update() override;

private:
  bool PickAim(Engine::Vector2& screen);
  void Release();
  // Turns the model with a drag in the bottom band when no paint needed faces the camera, or
  // when the paint it aims at stops coming (hidden behind other parts from this side).
  void Drag();
  // Whether the last few holds left the current group no further on.
  bool Stalled();
  Engine::Random rng{1};
  int heldFor = 0;
  int dragFrame = -1;
  Engine::Vector2 lastAim{0, 0};
  const void* stallGroup = nullptr;
  float bestRatio = -1;
  int staleHolds = 0;
};
