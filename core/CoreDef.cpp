/*
 * Binds each tuning number, template, effect and curve of the game to a named archive entry.
 * CoreController reads the throwing and pause values from the loaded asset and hands the whole
 * asset to the level and to every ball.
 */
#include "core/CoreDef.h"

#include "core/PaintBall.h"
#include "engine/assets/Archive.h"
#include "toolkit/effects/FX.h"

VERMELO_ASSET(CoreDef, "CoreDef");

void CoreDef::Fields(Engine::Archive& ar) {
  // The key is separate from the member's name: renaming the member is harmless to stored data,
  // renaming the key is not.
  ar("ballTemplate", ballTemplate);
  ar("ballRadius", ballRadius);
  ar("throwSpeed", throwSpeed);
  // Euler angles that CoreController turns every throw direction by.
  ar("ballLaunchDeltaRot", ballLaunchDeltaRot);
  ar("autoThrow", autoThrow);
  ar("autoThrowDelay", autoThrowDelay);
  ar("ballLifetime", ballLifetime);
  ar("ballMaxDistance", ballMaxDistance);
  ar("ballFadeDistance", ballFadeDistance);
  ar("paintInRadius", paintInRadius);
  ar("paintOutRadius", paintOutRadius);
  ar("paintColorSatMin", paintColorSatMin);
  ar("paintColorSatMax", paintColorSatMax);
  ar("paintColorValMin", paintColorValMin);
  ar("paintColorValMax", paintColorValMax);
  ar("paintCustomColors", paintCustomColors);
  ar("evaporationSpeed", evaporationSpeed);
  ar("targetCompletionMinRatio", targetCompletionMinRatio);
  ar("targetCompletionFx", targetCompletionFx);
  ar("levelCompletionFx", levelCompletionFx);
  ar("colorChangeDelay", colorChangeDelay);
  ar("manualRotationPerUnit", manualRotationPerUnit);
  ar("defaultFreeRotationSpeed", defaultFreeRotationSpeed);
  ar("freeRotationMaxSpeed", freeRotationMaxSpeed);
  ar("freeRotationDeceleration", freeRotationDeceleration);
  ar("freeRotationGlideTime", freeRotationGlideTime);
  ar("endLevelMinRotation", endLevelMinRotation);
  ar("endLevelRotationDuration", endLevelRotationDuration);
  ar("endLevelRotationCurve", endLevelRotationCurve);
}
