#pragma once
// A designer-edited sound effect: a clip, an optional output group and an optional template of
// the playing object. Embedded in other components' data; effects play their sounds with it.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "toolkit/audio/SFXInstance.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class SFX {
public:
  // Copied for each play (not pooled); empty builds a 2D default object.
  Engine::Ref<SFXInstance> customTemplate;
  // When set, replace the template's clip and output group.
  std::shared_ptr<Engine::AudioClip> clip;
  std::shared_ptr<Engine::AudioMixerGroup> group;

  void Fields(Engine::Archive& ar);

  // A playing sound object under `parent` at its origin, or null when there is neither a
  // template nor a clip.
  SFXInstance* Play(Engine::Transform* parent) const;

private:
  SFXInstance* Instanciate(Engine::Transform* parent) const;
  static SFXInstance* createDefaultInstance();
};

}  // namespace Kesto::Toolkit
