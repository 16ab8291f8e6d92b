/*
 * Applies the scene's list of layer pairs to the process-wide matrix in Physics when the component
 * wakes. It only adds ignored pairs, so those set earlier stay until ResetSettings or
 * IgnoreLayerCollision undoes them.
 */
#include "engine/physics/PhysicsSettings.h"

#include <string>

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

namespace Engine {

VERMELO_COMPONENT(PhysicsSettings, "PhysicsSettings");

void PhysicsSettings::Fields(Archive& ar) { ar("ignoreLayerCollisions", ignoreLayerCollisions); }

void PhysicsSettings::Awake() {
  for (const auto& pair : ignoreLayerCollisions) {
    // The size test comes first because the indexing after it needs two entries.
    const bool valid = pair.size() == 2 && pair[0] >= 0 && pair[0] < 32 && pair[1] >= 0 && pair[1] < 32;
    if (!valid) {
      Log::Warning("PhysicsSettings: an entry of ignoreLayerCollisions is not a pair of layers 0..31", gameObject());
      continue;
    }
    Physics::IgnoreLayerCollision(pair[0], pair[1], true);
  }
}

}  // namespace Engine
