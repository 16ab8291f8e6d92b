/*
 * Turns a sound effect's data into a playing object: it copies the template or builds a default
 * object, places it under the parent, applies the clip and group, then starts the source. Failure
 * to create the object comes back as null, so callers must test the result.
 */
#include "toolkit/audio/SFX.h"

#include "engine/assets/Archive.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Kesto::Toolkit {

void SFX::Fields(Engine::Archive& ar) {
  ar("customTemplate", customTemplate);
  ar("clip", clip);
  ar("group", group);
}

SFXInstance* SFX::Play(Engine::Transform* parent) const {
  if (!customTemplate && !clip) return nullptr;
  SFXInstance* instance = Instanciate(parent);
  if (!instance) return nullptr;
  Engine::AudioSource* source = instance->audioSource;
  // Falls back to a source on the same object when the instance's own field is empty.
  if (!source) source = instance->GetComponent<Engine::AudioSource>();
  if (source) {
    // Clip and group are set before the source is started below, so the sound begins with them. An
    // unset one leaves the template's value in place.
    if (clip) source->clip = clip;
    if (group) source->outputAudioMixerGroup = group;
  }
  // Named after the clip in effect after the override: a clip called "pop" gives "SFX_pop".
  instance->gameObject()->name =
      "SFX_" + (source && source->clip ? source->clip->name : std::string("noclip"));
  if (source) source->Play();
  return instance;
}

SFXInstance* SFX::Instanciate(Engine::Transform* parent) const {
  SFXInstance* instance = nullptr;
  if (!customTemplate) {
    instance = createDefaultInstance();
  } else {
    Engine::GameObject* copy = Engine::Instantiate(customTemplate->gameObject());
    instance = copy ? copy->GetComponent<SFXInstance>() : nullptr;
  }
  if (!instance) return nullptr;
  instance->transform()->SetParent(parent, true);
  // Set after parenting, because a local position is relative to the parent.
  instance->transform()->localPosition = Engine::Vector3(0, 0, 0);
  return instance;
}

SFXInstance* SFX::createDefaultInstance() {
  Engine::Scene* scene = Engine::Scene::Current();
  // With no current scene there is nowhere to create the object; the null travels up through Play.
  if (!scene) return nullptr;
  Engine::GameObject* go = scene->CreateGameObject();
  auto* source = go->AddComponent<Engine::AudioSource>();
  source->spatialBlend = 0;
  source->playOnAwake = true;
  auto* instance = go->AddComponent<SFXInstance>();
  instance->autoDestroyOnEnd = true;
  instance->audioSource.Reset(source);
  return instance;
}

}  // namespace Kesto::Toolkit
