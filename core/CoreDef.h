#pragma once
// Every tuning number of the painting game.
#include <vector>

#include "core/PaintColorDef.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/assets/Asset.h"
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

class PaintBall;
namespace Kesto::Toolkit {
class FX;
}

class CoreDef : public Engine::Asset {
public:
  Engine::Ref<PaintBall> ballTemplate;
  float ballRadius = 0;
  float throwSpeed = 0;
  Engine::Vector3 ballLaunchDeltaRot{0, 0, 0};
  bool autoThrow = false;
  float autoThrowDelay = 0.1f;
  // A ball that has hit nothing goes back to its pool after this many seconds of flight, or
  // once it is farther than ballMaxDistance from where it was thrown (0 turns either off).
  float ballLifetime = 4;
  float ballMaxDistance = 40;
  // Over this last stretch before ballMaxDistance a missed ball shrinks to nothing, so it is
  // seen flying off instead of hanging as a dot where it was aimed until it vanishes (0: no
  // shrinking).
  float ballFadeDistance = 0;
  float paintInRadius = 0;
  float paintOutRadius = 0;
  float paintColorSatMin = 0, paintColorSatMax = 0;
  float paintColorValMin = 0, paintColorValMax = 0;
  std::vector<PaintColorDef> paintCustomColors;
  float evaporationSpeed = 0;
  float targetCompletionMinRatio = 0;
  Engine::Ref<Kesto::Toolkit::FX> targetCompletionFx;
  Engine::Ref<Kesto::Toolkit::FX> levelCompletionFx;
  float colorChangeDelay = 0;
  float manualRotationPerUnit = 1;
  float defaultFreeRotationSpeed = 0;
  float freeRotationMaxSpeed = 1;
  float freeRotationDeceleration = 1;
  // Seconds in which a fling's spin falls to about a third, on top of the deceleration, until it
  // rests: the model glides a little after the finger instead of spinning on for turns. 0: a fling
  // only slows by the deceleration, like the level's own spin.
  float freeRotationGlideTime = 0;
  float endLevelMinRotation = 360;
  float endLevelRotationDuration = 0;
  Engine::AnimationCurve endLevelRotationCurve;

  void Fields(Engine::Archive& ar) override;
};
