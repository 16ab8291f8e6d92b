#pragma once
// Flies an interface element to a target rectangle along two curves (x and y progress over
// normalised time), for instance a gem icon from a level slot to the gem counter. Every start
// runs one more move; running ones go on, and the first to end with destroyOnEnd hands the
// object back to its pool.
#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/ui/RectTransform.h"
#include "toolkit/pooling/PooledObjectListener.h"

namespace Kesto::Toolkit::UI {

class UIMoveToTarget : public Engine::Component, public Kesto::Toolkit::PooledObjectListener {
public:
  Engine::Ref<Engine::UI::RectTransform> rectTransform;  // its own, looked up at the first frame
  Engine::Ref<Engine::UI::RectTransform> target;
  float initialDelay = 0;
  float animDuration = 0;
  Engine::AnimationCurve xCurve;
  Engine::AnimationCurve yCurve;
  bool autoStart = true;
  bool destroyOnEnd = false;

  void Fields(Engine::Archive& ar) override;

  void StartMove();

  void OnRelease() override {}
  void OnReset() override {}

protected:
  void OnEnable() override;
  void Start() override;

private:
  Engine::UI::RectTransform* Rect();
  Engine::Routine MoveRoutine();
};

}  // namespace Kesto::Toolkit::UI
