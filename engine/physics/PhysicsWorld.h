#pragma once
// One Bullet world per running scene, made when the scene's first collider or body wakes and
// dropped when the last one leaves (which a scene's teardown guarantees). Each fixed step of the
// scene moves colliders to their transforms, steps Bullet by the fixed step, writes dynamic
// bodies back to their transforms and sends OnTriggerEnter for pairs that newly overlap.
// Engine-internal: game code uses Physics, Rigidbody and the colliders.
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/physics/BulletGlue.h"
#include "engine/physics/Physics.h"

namespace Engine {

class Scene;
class DynamicsWorld;

class PhysicsWorld {
public:
  explicit PhysicsWorld(Scene* scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The scene's world; made (with its fixed-step hook) when `create` is set.
  static PhysicsWorld* For(Scene* scene, bool create);

  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  // A parked body is dropped from Bullet for good (it is being destroyed or goes elsewhere).
  void Evict(Rigidbody* rb);

  // stepping: this is the fixed step, so pending MovePosition/MoveRotation apply now. Bodies
  // in free flight on the layers of `refreshFree` are checked for game code's changes first.
  void Sync(bool stepping, uint32_t refreshFree = 0xFFFFFFFFu);
  // What a query on these layers can see, moved to where its transforms are now. Every query
  // would otherwise re-sync every body (each flying ball's look-ahead skips the balls' own
  // layer, so the balls need not follow each other's queries). Which bodies and colliders sit
  // on which layers is taken at the last full sync (every step, every SyncTransforms, and the
  // first query after a collider or body comes or goes).
  // reuse: the caller knows nothing moved since the last query on this mask, whose sync stands.
  void SyncFor(uint32_t layerMask, bool reuse = false);
  void Step(float dt);

  std::vector<Collider*> Overlap(btCollisionObject& probe, int layerMask, bool triggers);
  // The same for a sphere or capsule probe (a sphere of `radius` swept from p0 to p1), answered
  // per candidate: a standalone mesh collider is asked only whether any of its triangles is in
  // reach, not for every triangle in reach.
  // Fills `found` (cleared first), so a caller's kept list is reused.
  void OverlapSwept(btCollisionObject& probe, const Vector3& p0, const Vector3& p1, float radius,
                    int layerMask, bool triggers, std::vector<Collider*>& found);
  // True when a query of a sphere of `radius` swept from p0 to p1 on these layers surely finds
  // nothing, told from the boxes of what the last SyncFor of that mask saw (most of a ball's
  // look-aheads are in the open air); false when it cannot tell.
  bool NothingWithin(const Vector3& p0, const Vector3& p1, float radius, int layerMask, bool triggers);
  // Every accepted hit, or only the closest (first element) when `all` is false.
  std::vector<RaycastHit> Ray(const Vector3& from, const Vector3& to, int layerMask, bool triggers,
                              bool all);

  size_t ColliderCount() const { return colliders.size(); }
  btDiscreteDynamicsWorld& bullet();

  static bool PairAllowed(const btCollisionObject* a, const btCollisionObject* b);
  // Bodies that fly alone go outside Bullet's step (see FlyFree); off, every body steps in
  // Bullet. Both give the same motion; the switch is there to show it.
  static inline bool freeFlight = true;
  size_t FreeBodyCount() const { return freeBodies.size(); }
  static const btCompoundShape& CompoundOf(const Rigidbody& rb);
  // The collider's shape as Bullet has it now, or null.
  static const ColliderShape* BuiltOf(const Collider& c);

private:
  void SyncBody(Rigidbody& rb, bool stepping);
  void SyncCollider(Collider& c);
  void FinishBody(Rigidbody& rb);
  void Detach(Collider& c);
  // Bodies in free flight are moved here too, each just before it is written.
  void WriteBack(float dt);
  void DetectTriggers();
  void DropIfEmpty();
  // A body that leaves stays in Bullet, meeting nothing and not simulated, so coming back (a
  // pooled ball's next throw) costs Bullet no new broadphase proxy.
  void Park(Rigidbody& rb);
  // What Bullet collides the body as: its compound, or its only part's own shape.
  void UseShape(RigidbodyState& s, btCollisionShape* shape);
  static Rigidbody* AttachedOf(Collider& c);
  // Free flight. A dynamic body of one solid part on its own object, on a layer that meets
  // neither itself nor any other flying layer, with no gravity, force, torque or spin acting,
  // flies in a straight line; while nothing it could touch is within reach of its step, it
  // leaves Bullet's step (no box updates, pairs, islands or solver for it) and is moved here
  // by Bullet's own integration calls, so its motion is the same to the bit. It rejoins
  // Bullet's step before anything could touch it, or when game code changes what it is.
  // Queries, rays and triggers still find it where it is.
  bool CanFlyFree(Rigidbody& rb) const;
  bool KeepFree(Rigidbody& rb);  // follows game code's moves; false: it must rejoin
  bool WithinReach(Rigidbody& rb, float dt);
  void ListObstacles();
  void FlyFree(Rigidbody& rb);
  void Rejoin(Rigidbody& rb);
  void RejoinNow(Rigidbody& rb, bool stepping);
  static void StepFree(btRigidBody& body, float dt);
  void RefreshFree(uint32_t layerMask);
  // Out of Bullet's pairs, step and trees, marked with `marks` for its filters (parked or free).
  void LeaveStep(btRigidBody& body, int marks);
  void MoveAway(btRigidBody& body);
  void AddFreeTo(btCollisionObject& probe, const btVector3& lo, const btVector3& hi, uint32_t layerMask,
                 btCollisionWorld::ContactResultCallback& result);
  void CountFree(int layer, int change);
  // Sets the body a collider is attached to, listed on the body so it can let go when it leaves.
  void Attach(Collider& c, Rigidbody* rb);
  // A collider or body left: drop it from the kept query lists instead of listing them again.
  void Forget(Collider* c);
  void Forget(Rigidbody* rb);
  static bool SweptSphereTouchesMesh(const Collider& c, const btVector3& p0, const btVector3& p1, float radius,
                                     bool& touches);

  Scene* scene;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btOverlapFilterCallback> filter;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<DynamicsWorld> dynamics;
  std::vector<Collider*> colliders;  // in order of waking
  std::vector<Rigidbody*> bodies;
  std::vector<Rigidbody*> parked;  // switched off, still in Bullet
  std::vector<Rigidbody*> freeBodies;  // in free flight
  uint32_t freeLayers = 0;             // the layers of the bodies in free flight
  int freeOnLayer[32] = {};
  std::vector<Rigidbody*> moving;      // bodies in Bullet's step that move, this step
  uint32_t movingLayers = 0;           // their layers
  std::vector<Rigidbody*> rejoined;    // bodies that left free flight during a query's sync
  // What a body in free flight could touch this step: the boxes in Bullet's trees.
  struct Obstacle {
    btVector3 lo, hi;
    const btCollisionObject* object;
    int layer;
  };
  std::vector<Obstacle> obstacles;
  btVector3 obstaclesLo{0, 0, 0}, obstaclesHi{0, 0, 0};  // a box around all of them
  int meetsOf = -1;    // the layer `meets` was worked out for
  uint32_t meets = 0;  // the layers that layer meets
  unsigned farSlot = 0;
  std::vector<std::pair<int32_t, int32_t>> overlapping;  // trigger pairs by instance id, sorted
  // Kept between steps so finding triggers allocates nothing once warm.
  std::vector<std::pair<int32_t, int32_t>> overlapNow;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> enteredScratch;
  std::vector<Collider*> triggerFound;
  bool stepping = false;

  // Who a query on a mask must sync, listed lazily per mask and forgotten at each full sync.
  struct Scope {
    uint32_t mask = 0;
    bool valid = false;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;  // standing alone (static or trigger) or not yet built
  };
  Scope scopes[4];
  std::vector<Collider*> scratch;
  std::vector<btCollisionObject*> candidates;
  unsigned nextScope = 0;
  bool membersChanged = true;  // a collider or body came since the last full sync
  bool resync = false;         // a sync pass brought a body back from free flight
  static inline uint64_t bodiesEpoch = 1;  // bumped when any body comes or goes, in any world
  Scope& ScopeFor(uint32_t layerMask);
};

}  // namespace Engine
