#pragma once
// A visual effect template: a paint ball's burst, a target glowing as it completes. Playing it
// takes a copy from the pools, puts the copy on a spawner and starts its animator, particle
// systems, sound and an optional camera shake. FX never gives its copies back itself: the
// template's own components (a DelayedDestroy) or the caller release them.
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "toolkit/audio/SFX.h"
#include "toolkit/audio/SFXInstance.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class FX : public Engine::Component {
public:
  // Designer data.
  Engine::Ref<Engine::Animator> animator;  // gets the "Play" trigger
  std::vector<Engine::Ref<Engine::ParticleSystem>> particlesArray;  // played after `particles`
  SFX soundFx;                                                      // silent without clip or template
  std::string cameraTrigger;                                        // empty: leave the camera alone
  Engine::Ref<Engine::Transform> defaultSpawningCont;               // spawner when the caller gives none
  Engine::Ref<Engine::ParticleSystem> particles;                    // the main system

  void Fields(Engine::Archive& ar) override;

  // Called on the template. Plays a copy at the spawner's world pose under `otherParent` (or
  // under the spawner when empty) and returns it; null when no copy could be made.
  FX* PlayInstance(Engine::Transform* spawnerObj, Engine::Transform* otherParent);
  // PlayInstance when `fx` is set; null otherwise.
  static FX* TryPlayInstance(FX* fx, Engine::Transform* spawnerObj, Engine::Transform* otherParent);
  // PlayInstance with neither spawner nor parent.
  void PlayNow();

  void PlayParticles();
  void StopParticles();

  // The sound started by the last play of this copy (empty once it has ended).
  SFXInstance* SfxInstance() const { return sfxInstance.get(); }

private:
  void PlayInternal();

  Engine::Ref<SFXInstance> sfxInstance;
};

}  // namespace Kesto::Toolkit
