/*
 * Plays an effect by copying this one as a template and starting the animator, particles, sound
 * and camera trigger on the copy. PlayInstance makes and places the copy, and PlayInternal starts
 * its parts. The component and three of its methods are registered by name so that scene events
 * can call them.
 */
#include "toolkit/effects/FX.h"

#include "engine/assets/Archive.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "toolkit/effects/FXCamAnimator.h"
#include "toolkit/pooling/PoolsManager.h"

namespace Kesto::Toolkit {

void FX::Fields(Engine::Archive& ar) {
  ar("animator", animator);
  ar("particlesArray", particlesArray);
  ar("soundFx", soundFx);
  ar("cameraTrigger", cameraTrigger);
  ar("defaultSpawningCont", defaultSpawningCont);
  ar("particles", particles);
}

FX* FX::PlayInstance(Engine::Transform* spawnerObj, Engine::Transform* otherParent) {
  // The spawner gives the position and rotation, the parent only the place in the hierarchy. Each
  // has a fallback: the spawner falls back to defaultSpawningCont, and the parent to the spawner
  // so chosen.
  Engine::Transform* spawner = spawnerObj ? spawnerObj : defaultSpawningCont.get();
  Engine::Transform* parent = otherParent ? otherParent : spawner;

  FX* copy = Pooling::PoolsManager::InstantiateTemplate(this, parent);
  if (!copy) return nullptr;
  copy->gameObject()->SetActive(true);
  copy->PlayInternal();

  // A parent without any spawner leaves the copy at the parent's origin rather than failing
  // half way through a play that has already started.
  if (parent && spawner) {
    copy->transform()->SetPosition(spawner->position());
    copy->transform()->SetRotation(spawner->rotation());
  }
  return copy;
}

// Lets callers pass an effect that may be unset. Null also comes back when no copy could be made.
FX* FX::TryPlayInstance(FX* fx, Engine::Transform* spawnerObj, Engine::Transform* otherParent) {
  return fx ? fx->PlayInstance(spawnerObj, otherParent) : nullptr;
}

void FX::PlayNow() { PlayInstance(nullptr, nullptr); }

void FX::PlayInternal() {
  if (Engine::Animator* a = animator.get()) a->SetTrigger("Play");
  PlayParticles();
  sfxInstance = soundFx.Play(transform());
  // The trigger is optional at each step: an empty name, no main camera or a camera without an
  // FXCamAnimator skips it silently.
  if (!cameraTrigger.empty())
    if (Engine::Camera* cam = Engine::Camera::main())
      if (auto* camAnimator = cam->GetComponent<FXCamAnimator>()) camAnimator->Trigger(cameraTrigger);
}

void FX::PlayParticles() {
  if (Engine::ParticleSystem* p = particles.get()) p->Play();
  // Unset entries in the array are passed over, so gaps in the list do no harm.
  for (auto& ps : particlesArray)
    if (Engine::ParticleSystem* p = ps.get()) p->Play();
}

void FX::StopParticles() {
  if (Engine::ParticleSystem* p = particles.get()) p->Stop();
  for (auto& ps : particlesArray)
    if (Engine::ParticleSystem* p = ps.get()) p->Stop();
}

VERMELO_COMPONENT(Kesto::Toolkit::FX, "FX");

namespace {
// What scene data may call from events (buttons, animation events).
struct FXMethods {
  // Runs during static initialization, through the fxMethods object below.
  FXMethods() {
    using Engine::ComponentRegistry;
    // The cast is unchecked, so these methods must only be invoked on an FX.
    auto self = [](Engine::Object* o) { return static_cast<FX*>(o); };
    ComponentRegistry::RegisterMethod("FX", "PlayNow", [self](Engine::Object* o, const auto&) { self(o)->PlayNow(); });
    ComponentRegistry::RegisterMethod("FX", "PlayParticles",
                                      [self](Engine::Object* o, const auto&) { self(o)->PlayParticles(); });
    ComponentRegistry::RegisterMethod("FX", "StopParticles",
                                      [self](Engine::Object* o, const auto&) { self(o)->StopParticles(); });
  }
} fxMethods;
}  // namespace

}  // namespace Kesto::Toolkit
