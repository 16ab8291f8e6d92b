/*
 * Holds the process-wide gravity and layer matrix, and runs overlap and ray queries on the current
 * scene's world. A query rejects unusable input, brings the world up to date for its layer mask,
 * then hands PhysicsWorld a probe or a segment. The overlaps that return a vector wrap the
 * NonAlloc ones, both capsule variants share CapsuleQuery, and the raycasts share RayQuery.
 * Without a current scene, or a world for it, a query finds nothing and creates nothing.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <glm/gtx/quaternion.hpp>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {

struct Settings {
  Vector3 gravity{0, -9.81f, 0};
  // Bit b of meets[a] is set while layers a and b meet. The matrix is kept symmetric, so a lookup
  // reads one side only.
  uint32_t meets[32];
  Settings() {
    for (auto& m : meets) m = 0xFFFFFFFFu;
  }
};

Settings& S() {
  // Built on first use, so it is ready whatever the order of static initialisation.
  static Settings s;
  return s;
}

bool ValidLayer(int l) { return l >= 0 && l < 32; }

bool HitTriggers(QueryTriggerInteraction q) {
  return q == QueryTriggerInteraction::Collide ||
         (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Queries see colliders where their transforms are now, not where the last step left them.
PhysicsWorld* SyncedWorld(int layerMask = Physics::AllLayers, bool reuse = false) {
  PhysicsWorld* w = PhysicsWorld::For(Scene::Current(), false);
  // The cast turns AllLayers (-1) into 0xFFFFFFFF, which SyncFor answers with a full sync.
  if (w) w->SyncFor(uint32_t(layerMask), reuse);
  return w;
}

size_t CapsuleQuery(const Vector3& point0, const Vector3& point1, float radius, std::vector<Collider*>& results,
                    int layerMask, QueryTriggerInteraction triggers, bool reuse);

// Long rays lose precision in Bullet; nothing in a level is this far away.
constexpr float kLongestRay = 1e5f;

}  // namespace

// Looked up when called, not when the ray hit, so the collider must still be alive and a body
// added or disabled since then counts.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// A hit on a child part gives the transform of the body that carries it, not the part's own.
Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody()) return rb->transform();
  return collider ? collider->transform() : nullptr;
}

Vector3 Physics::gravity() { return S().gravity; }
void Physics::SetGravity(const Vector3& g) { S().gravity = g; }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) {
    Log::Error("Layer numbers must be between 0 and 31, not " + std::to_string(a) + " and " +
               std::to_string(b));
    return;
  }
  auto& m = S().meets;
  if (ignore) {
    // Both sides change together to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 of
    // m[3] and bit 3 of m[5]. With a == b both lines touch the same bit.
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // A layer out of range counts as not ignored, so it meets everything; the check also keeps the
  // index and the shift below in range.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !(S().meets[a] & (1u << b));
}

void Physics::ResetSettings() {
  // Replaces gravity and the matrix together; the two query flags live outside Settings and are
  // reset one by one.
  S() = Settings{};
  queriesHitTriggers = true;
  queriesHitBackfaces = false;
}

void Physics::SyncTransforms() {
  // False means no step is running: positions and rotations pending on bodies wait for the next
  // step.
  if (PhysicsWorld* w = PhysicsWorld::For(Scene::Current(), false)) w->Sync(false);
}

size_t Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::vector<Collider*>& results,
                                     int layerMask, QueryTriggerInteraction triggers) {
  results.clear();
  if (!Finite(center) || !std::isfinite(radius)) return 0;
  PhysicsWorld* w = SyncedWorld(layerMask);
  // A negative radius counts as 0. NothingWithin is a cheap box test: true means that nothing can
  // be reported, false only that the full test has to run.
  if (!w || w->NothingWithin(center, center, std::max(radius, 0.0f), layerMask, HitTriggers(triggers))) return 0;
  btSphereShape sphere(std::max(radius, 0.0f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // Equal end points make the sweep a single sphere.
  w->OverlapSwept(probe, center, center, std::max(radius, 0.0f), layerMask, HitTriggers(triggers), results);
  return results.size();
}

size_t Physics::OverlapCapsuleNonAlloc(const Vector3& point0, const Vector3& point1, float radius,
                                      std::vector<Collider*>& results, int layerMask,
                                      QueryTriggerInteraction triggers) {
  return CapsuleQuery(point0, point1, radius, results, layerMask, triggers, false);
}

size_t Physics::OverlapCapsuleNonAllocAsSynced(const Vector3& point0, const Vector3& point1, float radius,
                                              std::vector<Collider*>& results, int layerMask,
                                              QueryTriggerInteraction triggers) {
  // Reuse has no effect with AllLayers, or after a collider or body has joined: SyncFor then syncs
  // as usual.
  return CapsuleQuery(point0, point1, radius, results, layerMask, triggers, true);
}

namespace {
size_t CapsuleQuery(const Vector3& point0, const Vector3& point1, float radius, std::vector<Collider*>& results,
                    int layerMask, QueryTriggerInteraction triggers, bool reuse) {
  results.clear();
  if (!Finite(point0) || !Finite(point1) || !std::isfinite(radius)) return 0;
  const Vector3 axis = point1 - point0;
  const float length = glm::length(axis);
  // Too short to give a direction, and dividing by it below could yield NaN. One sphere stands in
  // for the capsule, and this path syncs even when `reuse` is set.
  if (length < 1e-6f) return Physics::OverlapSphereNonAlloc(point0, radius, results, layerMask, triggers);
  PhysicsWorld* w = SyncedWorld(layerMask, reuse);
  if (!w || w->NothingWithin(point0, point1, std::max(radius, 0.0f), layerMask, HitTriggers(triggers))) return 0;
  // The length runs between the cap centres, as Bullet wants it, unlike CapsuleCollider's height,
  // which includes the caps.
  btCapsuleShape capsule(std::max(radius, 0.0f), length);  // along its y axis
  // The shortest turn from y onto the segment. From (0, 0, 0) to (2, 0, 0) the length is 2, the
  // turn takes y onto x, and the probe sits at the midpoint (1, 0, 0).
  const Quaternion q = glm::rotation(Vector3(0, 1, 0), axis / length);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(btTransform(ToBt(q), ToBt((point0 + point1) * 0.5f)));
  // The end points and radius go along with the probe because standalone mesh colliders are tested
  // against the sweep itself, not the Bullet shape.
  w->OverlapSwept(probe, point0, point1, std::max(radius, 0.0f), layerMask, HitTriggers(triggers), results);
  return results.size();
}
}  // namespace

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
  std::vector<Collider*> found;
  OverlapSphereNonAlloc(center, radius, found, layerMask, triggers);
  return found;
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                               float radius, int layerMask,
                                               QueryTriggerInteraction triggers) {
  std::vector<Collider*> found;
  OverlapCapsuleNonAlloc(point0, point1, radius, found, layerMask, triggers);
  return found;
}

namespace {
std::vector<RaycastHit> RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance,
                                 int layerMask, QueryTriggerInteraction triggers, bool all) {
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused as well. An infinite maxDistance passes
  // and is capped below.
  if (!Finite(origin) || !(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return {};
  PhysicsWorld* w = SyncedWorld(layerMask);
  if (!w) return {};
  // The direction need not be a unit vector: (0, 0, 5) with maxDistance 10 ends 10 along z, not
  // 50.
  const Vector3 to = origin + direction / len * std::min(maxDistance, kLongestRay);
  return w->Ray(origin, to, layerMask, HitTriggers(triggers), all);
}
}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, RaycastHit& hit, QueryTriggerInteraction triggers) {
  auto hits = RayQuery(origin, direction, maxDistance, layerMask, triggers, false);
  // On a miss `hit` keeps whatever the caller had in it.
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  auto hits = RayQuery(origin, direction, maxDistance, layerMask, triggers, true);
  // Hits arrive in the order they were found; the stable sort keeps that order between equal
  // distances.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace Engine
