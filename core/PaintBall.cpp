#include "core/PaintBall.h"

#include <algorithm>

#include "core/CoreDef.h"
#include "core/PaintController.h"
#include "core/Paintable.h"
#include "core/Pickup.h"
#include "engine/assets/Archive.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/effects/FX.h"
#include "toolkit/pooling/PoolsManager.h"
#include "toolkit/vibration/VibrationManager.h"

using namespace Engine;
using Kesto::Toolkit::Pooling::PoolsManager;
using Kesto::Toolkit::Vibration::VibrationManager;

VERMELO_COMPONENT(PaintBall, "PaintBall");

namespace {
// The last look-ahead that went out: balls step one after another, and a ball that neither
// bursts, nor leaves, nor meets a pickup moves nothing but itself (its own turn, its visual's
// size). While the scenes' count of calls moved only by balls' steps since, within the same
// step, what that look-ahead saw still stands for the next one.
struct LookAhead {
  const Scene* scene = nullptr;
  double step = -1;
  int32_t mask = 0;
  uint64_t calls = 0, balls = 0;
} lastLookAhead;
uint64_t ballSteps = 0;
}  // namespace

void PaintBall::Fields(Archive& ar) {
  ar("body", body);
  ar("renderer", renderer);
  ar("thisCollider", thisCollider);
  ar("visual", visual);
  ar("explosionFx", explosionFx);
  ar("onExploded", onExploded);
}

void PaintBall::Awake() {
  collisionLayerMask = int32_t(~(1u << unsigned(gameObject()->layer & 31)));
  // Room for what a ball meets in a step, taken when the pool makes the copy, not mid-flight.
  for (auto* list : {&hits, &path, &splashed}) list->reserve(16);
}

void PaintBall::Setup(std::shared_ptr<CoreDef> def, PaintBall* previous) {
  prev = previous;
  coreDef = std::move(def);
  PaintController* pc = PaintController::Instance();
  SetColor(pc ? pc->GetNextColor() : Engine::Color::White());
  radius = coreDef ? coreDef->ballRadius : 0;
  if (visual) visual->localScale = Vector3(2 * radius);
}

void PaintBall::SetColor(const Engine::Color& color) {
  Color = color;
  if (renderer)
    if (auto m = renderer->material()) m->SetColor(color);
}

void PaintBall::Face(const Vector3& direction) { Face(transform()->position(), direction); }

void PaintBall::Face(const Vector3& at, const Vector3& direction) {
  if (glm::length(direction) < 1e-6f) return;
  // LookAt(at + direction) from `at`, where the ball is: the step has read it already.
  Vector3 dir = (at + direction) - at;
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // The model looks down -z; our forward is +z.
  transform()->SetRotation(glm::quatLookAtLH(dir, Vector3(0, 1, 0)));
}

void PaintBall::Throw(const Vector3& force) {
  flying = true;
  thrownFrom = transform()->position();
  thrownAt = Time::time();
  if (body) {
    body->isKinematic = false;
    body->AddForce(force, ForceMode::VelocityChange);
  }
  if (prev)
    Face(prev->transform()->position() - transform()->position());
  else
    Face(force);
}

// A ball that missed would otherwise fly for ever, and every ball in the air costs queries.
bool PaintBall::Retire(const Vector3& p) {
  if (!flying || !coreDef) return false;
  const float range = coreDef->ballMaxDistance;
  const bool tooOld = coreDef->ballLifetime > 0 && Time::time() - thrownAt > coreDef->ballLifetime;
  const Vector3 d = p - thrownFrom;
  const bool tooFar = range > 0 && glm::dot(d, d) > range * range;
  const float fade = coreDef->ballFadeDistance;
  if (range > 0 && fade > 0 && visual) {
    // Thrown along the view, a missed ball stays on the spot it was aimed at and would only
    // shrink with distance: the last stretch takes it down to nothing.
    const float left = std::clamp((range - glm::length(d)) / fade, 0.0f, 1.0f);
    visual->localScale = Vector3(2 * radius * left);
  }
  if (!tooOld && !tooFar) return false;
  PoolsManager::ReleaseObject(gameObject());
  return true;
}

void PaintBall::FixedUpdate() {
  ++ballSteps;
  // Nothing below moves the ball before it bursts, leaves or is taken.
  const Vector3 p = transform()->position();
  if (Retire(p)) {
    lastLookAhead.scene = nullptr;
    return;
  }
  const Vector3 v = body ? body->velocity() : Vector3(0);
  const Vector3 q = p + v * Time::fixedDeltaTime();
  // The step's whole path, triggers included. Both spheres lie inside it, so a path that meets
  // nothing (a ball in the open air, nearly always) needs neither of them.
  const Scene* scene = gameObject()->scene();
  const double step = Time::state().fixedAcc;
  LookAhead& last = lastLookAhead;
  if (last.scene == scene && last.step == step && last.mask == collisionLayerMask &&
      Scene::CallsMade() - last.calls == ballSteps - last.balls)
    Physics::OverlapCapsuleNonAllocAsSynced(p, q, radius, path, collisionLayerMask, QueryTriggerInteraction::Collide);
  else
    Physics::OverlapCapsuleNonAlloc(p, q, radius, path, collisionLayerMask, QueryTriggerInteraction::Collide);
  last = LookAhead{scene, step, collisionLayerMask, Scene::CallsMade(), ballSteps};
  if (!path.empty()) {
    // What follows may burst, paint, take a pickup or release the ball: code that moves things.
    last.scene = nullptr;
    Physics::OverlapSphereNonAlloc(p, radius, hits, collisionLayerMask);
    if (CheckCollision(hits, p)) return;
    // A pickup on the path takes the ball before anything the ball would reach at the end of
    // the step.
    for (Collider* c : path)
      if (c && c->isTrigger && Pickup::Sweep(c, this)) return;
    if (!gameObject()->activeInHierarchy()) return;
    Physics::OverlapSphereNonAlloc(q, radius, hits, collisionLayerMask);
    if (CheckCollision(hits, q)) return;
    if (CheckCollision(path, (p + q) * 0.5f)) return;
  }
  if (prev)
    Face(p, prev->transform()->position() - p);
  else if (body)
    Face(p, v);
}

bool PaintBall::CheckCollision(const std::vector<Collider*>& collisions, const Vector3& explosionPoint) {
  for (Collider* c : collisions) {
    if (!c || c->isTrigger || c == thisCollider.get()) continue;
    Explode(explosionPoint);
    PoolsManager::ReleaseObject(gameObject());
    return true;
  }
  return false;
}

void PaintBall::Explode(const Vector3& position) {
  if (coreDef) {
    Physics::OverlapSphereNonAlloc(position, coreDef->paintOutRadius, splashed, Physics::AllLayers);
    for (Collider* c : splashed) {
      if (!c) continue;
      if (auto* p = c->gameObject()->GetComponent<Paintable>())
        p->ApplyPaint(position, coreDef->paintInRadius, coreDef->paintOutRadius, Color);
    }
  }
  VibrationManager::Vibrate(VibrationManager::VibrationType::SMALL);
  if (explosionFx) {
    if (auto* fx = explosionFx->PlayInstance(transform(), transform()->parent()))
      if (fx->particles) fx->particles->main.startColor = Color;
  }
  AnnounceBurst();
}

void PaintBall::SetThrower(Component* owner, void (*onBurst)(Component*)) {
  thrower = owner;
  throwerBurst = onBurst;
}

void PaintBall::AnnounceBurst() {
  // Data-set calls first, then the thrower, then code listeners: the order they ran in when
  // the thrower was the first listener added to the event.
  auto callThrower = [this] {
    Component* owner = thrower.get();
    if (owner && !owner->IsDestroyed() && throwerBurst) throwerBurst(owner);
  };
  if (onExploded.persistentCalls.empty()) {
    callThrower();
    onExploded.Invoke();
    return;
  }
  struct Restore {
    Event<>& event;
    std::vector<PersistentCall> calls;
    ~Restore() { event.persistentCalls = std::move(calls); }
  } held{onExploded, std::move(onExploded.persistentCalls)};
  onExploded.persistentCalls.clear();
  for (auto& call : held.calls) InvokePersistentCall(call);
  callThrower();
  onExploded.Invoke();
}

void PaintBall::OnRelease() {
  flying = false;
  thrower.Reset();
  throwerBurst = nullptr;
  onExploded.RemoveAllListeners();
  if (body) body->isKinematic = true;
}
