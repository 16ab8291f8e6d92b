#pragma once
// Level furniture that slides its object back and forth between two ends around where it stood
// when it was (re)started, eased by a curve. Scene events can stop it or send it to its centre.
// Everything is in the parent's space (local positions), so the slide, the centre and the ends
// agree under a parent that is moved, turned or scaled, and the mover travels with the model.
#include "engine/anim/AnimationCurve.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "toolkit/pooling/PooledObjectListener.h"

class Mover : public Engine::Component, public Kesto::Toolkit::PooledObjectListener {
public:
  // Designer data.
  Engine::Vector3 delta{0, 0, 0};  // half the travel
  Engine::AnimationCurve curve = Engine::AnimationCurve::Linear(0, 0, 1, 1);
  float pingPongDuration = 1;
  float moveToCenterDuration = 1;
  float direction = 1;  // negative swaps the ends

  // Run time, taken at the last reset; local positions.
  Engine::Vector3 center{0, 0, 0};
  Engine::Vector3 p1{0, 0, 0}, p2{0, 0, 0};
  float startTime = 0;
  bool moving = true;

  void Fields(Engine::Archive& ar) override;

  void OnReset() override;
  void OnRelease() override {}
  void SetCurrent() { Stop(); }
  void SetCleared();
  void Stop();

protected:
  void Start() override;
  void Update() override;

private:
  Engine::Routine MoveToCenter();

  void TakeCenter();

  Engine::RoutineHandle toCenter;
  bool disabledByStop = false;
  bool hasCenter = false;  // no reset yet: the centre is wherever the object stands
};
