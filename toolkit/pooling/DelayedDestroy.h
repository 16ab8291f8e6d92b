#pragma once
// Gives its object back (to its pool, or destroys it) once `delay` seconds have passed since
// it started or was last reused.
#include "engine/assets/Archive.h"
#include "engine/scene/Component.h"
#include "toolkit/pooling/PooledObjectListener.h"

namespace Kesto::Toolkit {

class DelayedDestroy : public Engine::Component, public PooledObjectListener {
public:
  float delay = 0;
  bool unscaledTime = false;  // count real time, for effects that play while the game is paused
  float remainingDelay = 0;

  void Fields(Engine::Archive& ar) override {
    ar("delay", delay);
    ar("unscaledTime", unscaledTime);
  }

  void OnRelease() override {}
  void OnReset() override { remainingDelay = delay; }

protected:
  void Start() override { remainingDelay = delay; }
  void Update() override;
};

}  // namespace Kesto::Toolkit
