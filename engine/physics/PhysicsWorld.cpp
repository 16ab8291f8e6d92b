#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace Engine {

// Bullet keeps moving bodies in a list of their own, filled when a body is added; a body that
// turns kinematic or dynamic is moved between the lists here instead of leaving the world and
// coming back, which would drop and remake its broadphase proxy.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void Relist(btRigidBody* body) {
    const bool listed = m_nonStaticRigidBodies.findLinearSearch(body) < m_nonStaticRigidBodies.size();
    if (!body->isStaticObject() && !listed)
      m_nonStaticRigidBodies.push_back(body);
    else if (body->isStaticObject() && listed)
      m_nonStaticRigidBodies.remove(body);
  }
  // Out of Bullet's step altogether (parked, or in free flight).
  void Unlist(btRigidBody* body) { m_nonStaticRigidBodies.remove(body); }
};

namespace {

std::unordered_map<Scene*, std::shared_ptr<PhysicsWorld>>& Worlds() {
  static std::unordered_map<Scene*, std::shared_ptr<PhysicsWorld>> worlds;
  return worlds;
}

// Layers are checked here rather than in the broadphase so that changing the matrix or an
// object's layer takes effect at once, even for pairs that already overlap.
class LayerDispatcher : public btCollisionDispatcher {
public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    return btCollisionDispatcher::needsCollision(a, b) && PhysicsWorld::PairAllowed(a, b);
  }
};

// Triggers are found by their own contact tests, and nothing static meets anything static, so
// neither needs a broadphase pair.
struct BroadphaseFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    int fa = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
    int fb = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
    if ((fa | fb) & (kTrigger | kParked)) return false;
    return ((fa | fb) & kDynamic) != 0;
  }
};

// Relative poses recomputed every step wobble in the last bits; rebuilding a compound for that
// would throw away its contacts each step.
bool Near(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  for (int r = 0; r < 3; ++r)
    if ((a.getBasis()[r] - b.getBasis()[r]).length2() > 1e-10f) return false;
  return true;
}

// What FinishBody hands Bullet from a body's settings.
struct Tuning {
  int layer;
  float drag, angularDrag;
  btVector3 gravity;
};
Tuning TuningOf(const Rigidbody& rb) {
  const int l = rb.gameObject()->layer;
  return {l >= 0 && l < 32 ? l : 0, rb.drag > 0 ? rb.drag : 0, rb.angularDrag > 0 ? rb.angularDrag : 0,
          rb.useGravity && !rb.isKinematic ? ToBt(Physics::gravity()) : btVector3(0, 0, 0)};
}

// How close a body in free flight may come to something it could touch before it rejoins
// Bullet's step: well past Bullet's own pair margins (its box padding and contact threshold).
constexpr float kFreeReach = 0.25f;

bool Zero(const btVector3& v) { return v.x() == 0 && v.y() == 0 && v.z() == 0; }

template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The pose of a transform whose world position and rotation are p and q.
btTransform PoseFrom(const Vector3& p, Quaternion q) {
  float len = glm::length(q);
  q = len > 1e-6f ? q / len : IdentityRotation();
  return btTransform(ToBt(q), ToBt(p));
}

btTransform PoseOf(const Transform* t) { return PoseFrom(t->position(), t->rotation()); }

// Collects the colliders touching a probe, each once, in the order Bullet reports them.
struct OverlapProbe : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  uint32_t mask;
  bool triggers;
  std::vector<Collider*>& found;  // the caller's, so a kept list is reused

  OverlapProbe(const btCollisionObject* s, uint32_t m, bool t, std::vector<Collider*>& out)
      : self(s), mask(m), triggers(t), found(out) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex2() & kParked) return false;
    return triggers || !(o->getUserIndex2() & kTrigger);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points a little apart; an overlap needs contact.
    if (cp.getDistance() > 0) return 0;
    Collider* c = ColliderOf(w0->getCollisionObject() == self ? w1 : w0);
    if (!c || (!triggers && c->isTrigger)) return 0;
    if (!(mask & (1u << c->layer()))) return 0;
    if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

}  // namespace

btTransform ColliderPose(const Collider& c) {
  Transform* t = c.transform();
  btTransform pose = PoseOf(t);
  Vector3 offset = c.LocalCenter() * t->lossyScale();
  pose.setOrigin(pose.getOrigin() + pose.getBasis() * ToBt(offset));
  return pose;
}

Collider* ColliderOf(const btCollisionObjectWrapper* w) {
  for (; w; w = w->m_parent)
    if (void* p = w->getCollisionShape()->getUserPointer()) return static_cast<Collider*>(p);
  return nullptr;
}

PhysicsWorld::PhysicsWorld(Scene* s) : scene(s) {
  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<LayerDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Every body we keep is always active, and standalone colliders get their boxes from the
  // sync when they move; parked bodies (inactive) keep theirs as they were.
  dynamics->setForceUpdateAllAabbs(false);
  filter = std::make_unique<BroadphaseFilter>();
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
  dynamics->setGravity(ToBt(Physics::gravity()));
}

PhysicsWorld::~PhysicsWorld() {
  // Normally empty by now; anything left must not point at a dead world.
  for (Collider* c : colliders) {
    Detach(*c);
    c->world = nullptr;
  }
  for (Rigidbody* rb : bodies) {
    if (rb->state->inWorld) dynamics->removeRigidBody(rb->state->body.get());
    rb->state->inWorld = false;
    rb->world = nullptr;
  }
  while (!parked.empty()) Evict(parked.back());
}

PhysicsWorld* PhysicsWorld::For(Scene* s, bool create) {
  if (!s) return nullptr;
  auto& worlds = Worlds();
  if (auto it = worlds.find(s); it != worlds.end()) return it->second.get();
  if (!create) return nullptr;
  auto world = std::make_shared<PhysicsWorld>(s);
  std::weak_ptr<PhysicsWorld> weak = world;
  // The hook holds the world only while it steps: a world dropped mid-step finishes safely,
  // and the hook of a dropped world does nothing.
  s->AddFixedStepHook([weak] {
    if (auto w = weak.lock()) w->Step(Time::fixedDeltaTime());
  });
  worlds[s] = world;
  return world.get();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return *dynamics; }

bool PhysicsWorld::PairAllowed(const btCollisionObject* a, const btCollisionObject* b) {
  int fa = a->getUserIndex2(), fb = b->getUserIndex2();
  if ((fa | fb) & (kTrigger | kParked)) return false;
  if (!((fa | fb) & kDynamic)) return false;
  return !Physics::GetIgnoreLayerCollision(a->getUserIndex(), b->getUserIndex());
}

void PhysicsWorld::Register(Collider* c) {
  // Listed exactly while it points at this world (Unregister and the world's end clear it).
  if (c->world != this) colliders.push_back(c);
  c->world = this;
  membersChanged = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  Detach(*c);
  Attach(*c, nullptr);
  std::erase(colliders, c);
  Forget(c);
  const int32_t id = c->GetInstanceID();
  std::erase_if(overlapping, [id](const auto& p) { return p.first == id || p.second == id; });
  c->world = nullptr;
  DropIfEmpty();
}

void PhysicsWorld::Register(Rigidbody* rb) {
  auto& s = *rb->state;
  if (s.parkedIn && s.parkedIn != this) s.parkedIn->Evict(rb);
  if (s.parkedIn == this) {
    // Back from its pool: still in Bullet; FinishBody tunes it and wakes it as before.
    std::erase(parked, rb);
    s.parkedIn = nullptr;
  }
  if (rb->world != this) bodies.push_back(rb);
  rb->world = this;
  membersChanged = true;
  ++bodiesEpoch;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  auto& s = *rb->state;
  const bool wasFree = s.free;
  if (s.free) {
    s.free = false;
    rb->flyingFree = false;
    std::erase(freeBodies, rb);
    CountFree(s.appliedLayer, -1);
  }
  if (s.inWorld && wasFree) {
    // Already out of Bullet's pairs, step and trees, in a far spot of its own: parked there.
    s.body->setUserIndex2(kParked);
    s.parkedIn = this;
    if (std::find(parked.begin(), parked.end(), rb) == parked.end()) parked.push_back(rb);
  } else if (s.inWorld) {
    Park(*rb);
  }
  // A body that leaves (a ball going back to its pool) comes back at rest.
  s.body->setLinearVelocity(btVector3(0, 0, 0));
  s.body->setAngularVelocity(btVector3(0, 0, 0));
  s.body->clearForces();
  for (auto& child : s.children) {
    child.collider->state->body = nullptr;
    child.collider->state->ofFreeBody = false;
  }
  Forget(rb);
  UseShape(s, &s.compound);
  while (s.compound.getNumChildShapes() > 0)
    s.compound.removeChildShapeByIndex(s.compound.getNumChildShapes() - 1);
  s.children.clear();
  s.next.clear();
  s.placed = false;
  s.appliedMass = -1;
  s.childrenChanged = true;
  s.tuned = false;
  s.aabbStale = true;
  for (Collider* c : s.attachedHere) c->state->attached = nullptr;
  s.attachedHere.clear();
  std::erase(bodies, rb);
  ++bodiesEpoch;
  rb->world = nullptr;
  DropIfEmpty();
}

void PhysicsWorld::Park(Rigidbody& rb) {
  auto& s = *rb.state;
  btRigidBody& body = *s.body;
  // Its contacts go as they would with the body; no new pair forms while it is parked, and
  // queries pass it by.
  LeaveStep(body, kParked);
  s.parkedIn = this;
  if (std::find(parked.begin(), parked.end(), &rb) == parked.end()) parked.push_back(&rb);
}

void PhysicsWorld::Evict(Rigidbody* rb) {
  auto& s = *rb->state;
  if (s.parkedIn != this) return;
  if (s.inWorld) dynamics->removeRigidBody(s.body.get());
  s.inWorld = false;
  s.parkedIn = nullptr;
  std::erase(parked, rb);
}

void PhysicsWorld::Forget(Collider* c) {
  for (Scope& scope : scopes)
    if (scope.valid) std::erase(scope.colliders, c);
}

void PhysicsWorld::Forget(Rigidbody* rb) {
  // Its parts stand alone now, until they leave too (a ball's collider follows its body out).
  auto on = [](const Scope& scope, const Collider* c) { return (scope.mask >> unsigned(c->layer())) & 1u; };
  for (Scope& scope : scopes) {
    if (!scope.valid) continue;
    if (std::erase(scope.bodies, rb) == 0) continue;
    for (auto& child : rb->state->children)
      if (child.collider->world == this && on(scope, child.collider)) scope.colliders.push_back(child.collider);
  }
}

Rigidbody* PhysicsWorld::AttachedOf(Collider& c) {
  auto& s = *c.state;
  if (s.attachedHierarchy != Transform::HierarchyEpoch() || s.attachedBodies != bodiesEpoch) {
    s.attachedSeen = c.attachedRigidbody();
    s.attachedHierarchy = Transform::HierarchyEpoch();
    s.attachedBodies = bodiesEpoch;
  }
  return s.attachedSeen;
}

void PhysicsWorld::DropIfEmpty() {
  if (!colliders.empty() || !bodies.empty()) return;
  auto& worlds = Worlds();
  auto it = worlds.find(scene);
  // Last statement: this may delete the world.
  if (it != worlds.end() && it->second.get() == this) worlds.erase(it);
}

void PhysicsWorld::Detach(Collider& c) {
  auto& s = *c.state;
  s.syncedVersion = 0;
  if (s.inWorld) {
    dynamics->removeCollisionObject(&s.object);
    s.inWorld = false;
  }
  if (s.body) {
    auto& bs = *s.body->state;
    for (int i = bs.compound.getNumChildShapes() - 1; i >= 0; --i)
      if (bs.compound.getChildShape(i)->getUserPointer() == &c) bs.compound.removeChildShapeByIndex(i);
    std::erase_if(bs.children, [&](const RigidbodyState::Child& ch) { return ch.collider == &c; });
    bs.childrenChanged = true;
    UseShape(bs, &bs.compound);  // the part's own shape may be about to go
    s.body = nullptr;
    s.ofFreeBody = false;
  }
}

void PhysicsWorld::UseShape(RigidbodyState& s, btCollisionShape* shape) {
  btRigidBody& body = *s.body;
  if (body.getCollisionShape() == shape) return;
  // Contact pairs were made for the old shape.
  if (btBroadphaseProxy* proxy = s.inWorld ? body.getBroadphaseHandle() : nullptr)
    dynamics->getPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
  body.setCollisionShape(shape);
  s.aabbStale = true;
}

void PhysicsWorld::Sync(bool steppingNow, uint32_t refreshFree) {
  // Nothing but this pass runs until it ends: poses under shared parents are checked once.
  Transform::SteadyScope steady;
  RefreshFree(refreshFree);
  for (Rigidbody* rb : bodies)
    if (!rb->flyingFree) SyncBody(*rb, steppingNow);
  for (Collider* c : colliders) {
    // A part of a body in free flight goes with its body, which KeepFree follows.
    if (c->state->ofFreeBody) continue;
    SyncCollider(*c);
  }
  for (Rigidbody* rb : bodies)
    if (!rb->flyingFree) FinishBody(*rb);
  for (Scope& scope : scopes) scope.valid = false;
  membersChanged = false;
  if (resync) {
    // A collider joined a body in free flight during the pass: once more, with the body back.
    resync = false;
    Sync(steppingNow, 0);
  }
}

PhysicsWorld::Scope& PhysicsWorld::ScopeFor(uint32_t layerMask) {
  for (Scope& scope : scopes)
    if (scope.valid && scope.mask == layerMask) return scope;
  Scope& scope = scopes[nextScope++ % std::size(scopes)];
  scope.mask = layerMask;
  scope.valid = true;
  scope.bodies.clear();
  scope.colliders.clear();
  auto on = [layerMask](const Collider* c) { return (layerMask >> unsigned(c->layer())) & 1u; };
  for (Rigidbody* rb : bodies) {
    bool seen = false;
    for (const auto& child : rb->state->children) seen = seen || on(child.collider);
    if (seen) scope.bodies.push_back(rb);
  }
  for (Collider* c : colliders)
    if (!c->state->body && on(c)) scope.colliders.push_back(c);
  return scope;
}

void PhysicsWorld::SyncFor(uint32_t layerMask, bool reuse) {
  if (reuse && !membersChanged && layerMask != 0xFFFFFFFFu)
    for (const Scope& scope : scopes)
      if (scope.valid && scope.mask == layerMask) return;
  if (membersChanged || layerMask == 0xFFFFFFFFu) {
    // Bodies in free flight on layers the query cannot see wait for the step (or a query that
    // sees them) to be checked.
    Sync(false, layerMask);
    return;
  }
  Transform::SteadyScope steady;
  RefreshFree(layerMask);
  Scope& scope = ScopeFor(layerMask);
  for (Rigidbody* rb : scope.bodies) {
    if (rb->state->free) continue;
    SyncBody(*rb, false);
    // A rebuilt shape leaves the body's list while it is walked: walk a copy.
    scratch.clear();
    for (const auto& child : rb->state->children) scratch.push_back(child.collider);
    for (Collider* c : scratch) SyncCollider(*c);
    FinishBody(*rb);
  }
  for (Collider* c : scope.colliders) SyncCollider(*c);
  if (resync) {
    resync = false;
    Sync(false, 0);
  }
}

void PhysicsWorld::SyncBody(Rigidbody& rb, bool steppingNow) {
  auto& s = *rb.state;
  Transform* t = rb.transform();
  if (steppingNow && s.pendingPosition) t->SetPosition(*s.pendingPosition);
  if (steppingNow && s.pendingRotation) t->SetRotation(*s.pendingRotation);
  if (steppingNow) {
    s.pendingPosition.reset();
    s.pendingRotation.reset();
  }
  if (const uint64_t v = t->WorldVersion(); v != s.poseVersion) {
    s.posePosition = t->position();
    s.poseRotation = t->rotation();
    s.pose = PoseFrom(s.posePosition, s.poseRotation);
    s.poseVersion = v;
  }
  const Vector3& p = s.posePosition;
  const Quaternion& q = s.poseRotation;
  const btTransform& pose = s.pose;
  btRigidBody& body = *s.body;
  if (!s.placed) {
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    s.placed = true;
    s.aabbStale = true;
  } else if (rb.isKinematic) {
    // Bullet sweeps a kinematic body from its last pose, which gives it a velocity to push with.
    body.setWorldTransform(pose);
    s.aabbStale = true;
  } else if (p != s.writtenPosition || q != s.writtenRotation) {
    // Game code moved a dynamic body: a teleport that keeps its velocity.
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    s.aabbStale = true;
  }
  s.writtenPosition = p;
  s.writtenRotation = q;
  s.next.clear();
}

void PhysicsWorld::SyncCollider(Collider& c) {
  auto& s = *c.state;
  Transform* t = c.transform();
  const uint64_t version = t->WorldVersion();
  const Collider::ShapeParams params = c.Params();
  Rigidbody* rb = AttachedOf(c);
  if (rb && rb->world != this) rb = nullptr;
  if (rb && rb->state->free && (c.isTrigger ? false : rb->state->children[0].collider != &c)) {
    Rejoin(*rb);
    resync = true;
  }
  const Vector3 center = c.LocalCenter();
  const int layer = c.layer();
  // Unchanged since the last sync: the same shape at the same pose, in the same place.
  if (version == s.syncedVersion && s.hasBuilt && params == s.builtParams && center == s.syncedCenter &&
      s.built.shape && rb == s.syncedBody && rb == s.attached) {
    if (rb && !c.isTrigger && s.body == rb && !s.inWorld && rb->transform()->WorldVersion() == s.syncedBodyVersion) {
      rb->state->next.push_back({&c, s.built.shape.get(), s.syncedLocal});
      return;
    }
    if (!rb && s.inWorld && !s.body && layer == s.syncedLayer &&
        s.flags == (kStandalone | (c.isTrigger ? kTrigger : 0)))
      return;
  }
  s.syncedVersion = 0;
  const Vector3 scale = t->lossyScale();
  if (!s.hasBuilt || !(params == s.builtParams) || scale != s.builtScale) {
    Detach(c);  // Bullet must not see the old shape again
    s.built = ColliderShape{};
    s.hasBuilt = true;
    s.builtParams = params;
    s.builtScale = scale;
    if (!c.BuildShape(s.built, scale)) s.built.shape.reset();
    if (s.built.shape) s.built.shape->setUserPointer(&c);
    s.object.setCollisionShape(s.built.shape.get());
  }
  Attach(c, rb);
  if (!s.built.shape) {
    Detach(c);
    return;
  }
  const btTransform pose = ColliderPose(c);
  s.syncedVersion = version;
  s.syncedCenter = center;
  s.syncedBody = rb;
  s.syncedLayer = layer;
  if (rb && !c.isTrigger) {
    if (s.inWorld) {
      dynamics->removeCollisionObject(&s.object);
      s.inWorld = false;
    }
    if (s.body && s.body != rb) Detach(c);
    s.syncedBodyVersion = rb->transform()->WorldVersion();
    s.syncedLocal = PoseOf(rb->transform()).inverse() * pose;
    rb->state->next.push_back({&c, s.built.shape.get(), s.syncedLocal});
    s.body = rb;
    s.ofFreeBody = rb->flyingFree;
    return;
  }
  if (s.body) Detach(c);
  const int flags = kStandalone | (c.isTrigger ? kTrigger : 0);
  if (s.inWorld && flags != s.flags) {
    dynamics->removeCollisionObject(&s.object);
    s.inWorld = false;
  }
  s.flags = flags;
  s.object.setUserPointer(&c);
  s.object.setUserIndex(layer);
  s.object.setUserIndex2(flags);
  s.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  const bool moved = !(s.object.getWorldTransform() == pose);
  s.object.setWorldTransform(pose);
  if (!s.inWorld) {
    dynamics->addCollisionObject(&s.object, -1, -1);
    s.inWorld = true;
  } else if (moved) {
    dynamics->updateSingleAabb(&s.object);
  }
}

void PhysicsWorld::FinishBody(Rigidbody& rb) {
  auto& s = *rb.state;
  btRigidBody& body = *s.body;
  bool same = s.next.size() == s.children.size();
  for (size_t i = 0; same && i < s.next.size(); ++i)
    same = s.next[i].collider == s.children[i].collider && s.next[i].shape == s.children[i].shape &&
           Near(s.next[i].local, s.children[i].local);
  if (!same) {
    while (s.compound.getNumChildShapes() > 0)
      s.compound.removeChildShapeByIndex(s.compound.getNumChildShapes() - 1);
    for (auto& child : s.next) s.compound.addChildShape(child.local, child.shape);
    s.children = s.next;
    s.childrenChanged = true;
  }
  // A body of one part where the body is (a ball) meets the world as that part's shape: a
  // compound makes a collision algorithm with lists of its own for every new contact pair.
  // The compound still gives the mass its inertia, as before.
  const bool single = s.children.size() == 1 && Near(s.children[0].local, btTransform::getIdentity());
  UseShape(s, single ? s.children[0].shape : &s.compound);

  const bool kinematic = rb.isKinematic;
  const float mass = rb.EffectiveMass();
  const bool modeChanged = kinematic != s.appliedKinematic;
  if (modeChanged && s.inWorld) {
    // Contacts start afresh in the new mode, as they would for a body added anew.
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
      dynamics->getPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
  }
  if (modeChanged || !s.inWorld || mass != s.appliedMass || s.childrenChanged) {
    int cf = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(cf);
    if (kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
    } else {
      btVector3 inertia(0, 0, 0);
      if (s.compound.getNumChildShapes() > 0)
        s.compound.calculateLocalInertia(mass, inertia);
      else
        inertia = btVector3(1, 1, 1) * (0.4f * mass);
      body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    // A massless body counts as static to Bullet, which lists the others apart.
    if (s.inWorld) dynamics->Relist(&body);
    if (modeChanged) body.setInterpolationWorldTransform(body.getWorldTransform());
    if (modeChanged && kinematic) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    s.appliedKinematic = kinematic;
    s.appliedMass = mass;
    s.childrenChanged = false;
    s.tuned = false;
    s.aabbStale = true;
  }
  const Tuning tune = TuningOf(rb);
  const int layer = tune.layer;
  const float d = tune.drag, ad = tune.angularDrag;
  const btVector3 gravity = tune.gravity;
  if (!s.tuned || !s.inWorld || layer != s.appliedLayer || d != s.appliedDrag || ad != s.appliedAngularDrag ||
      rb.freezeRotation != s.appliedFreeze || gravity != s.appliedGravity) {
    body.setUserPointer(&rb);
    body.setUserIndex(layer);
    body.setUserIndex2(kBody | (kinematic ? 0 : kDynamic));
    // Drag is a rate per second; Bullet wants the fraction lost per second.
    body.setDamping(1 - std::exp(-d), 1 - std::exp(-ad));
    body.setAngularFactor(rb.freezeRotation ? 0 : 1);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!s.inWorld) {
      dynamics->addRigidBody(&body, -1, -1);
      s.inWorld = true;
    }
    body.setGravity(gravity);
    body.forceActivationState(DISABLE_DEACTIVATION);
    s.tuned = true;
    s.appliedLayer = layer;
    s.appliedDrag = d;
    s.appliedAngularDrag = ad;
    s.appliedFreeze = rb.freezeRotation;
    s.appliedGravity = gravity;
    s.aabbStale = true;
  }
  if (s.aabbStale) {
    dynamics->updateSingleAabb(&body);
    s.aabbStale = false;
  }
}

void PhysicsWorld::WriteBack(float dt) {
  // What SetPosition/SetRotation and the reads back compute, with the parent's pose read once
  // for all the bodies under it: nothing else runs between these writes, and the pose holds
  // until a body written is that parent or above it.
  const Transform* up = nullptr;
  Matrix4x4 upToWorld(1), upToLocal(1);
  Quaternion upInverse = IdentityRotation(), upRotation = IdentityRotation();
  uint64_t upVersion = 0;
  for (Rigidbody* rb : bodies) {
    auto& s = *rb->state;
    if (!s.inWorld || s.appliedKinematic) continue;
    // Nothing in Bullet's step reads or moves a body in free flight, nor does writing another
    // body back: moved here, it moves as after the step.
    if (s.free) StepFree(*s.body, dt);
    const btTransform& w = s.body->getWorldTransform();
    Transform* t = rb->transform();
    Transform* parent = t->parent();
    if (parent && parent != up) {
      up = parent;
      upToWorld = parent->localToWorldMatrix();
      upToLocal = parent->worldToLocalMatrix();
      upRotation = parent->rotation();
      upInverse = glm::inverse(upRotation);
      upVersion = parent->WorldVersion();
    }
    const Vector3 position = FromBt(w.getOrigin());
    const Quaternion rotation = SanitizeRotation(glm::normalize(FromBt(w.getRotation())));
    t->localPosition = parent ? Vector3(upToLocal * Vector4(position, 1)) : position;
    t->localRotation = parent ? upInverse * rotation : rotation;
    // Read back what the transform holds, so only game code's moves look like teleports.
    s.writtenPosition = parent ? Vector3(upToWorld * Vector4(t->localPosition, 1)) : t->localPosition;
    s.writtenRotation = parent ? upRotation * SanitizeRotation(t->localRotation) : SanitizeRotation(t->localRotation);
    s.aabbStale = true;  // Bullet's boxes are from before the step moved the body
    if (s.free) {
      // KeepFree reads it again before the body moves; game code's moves show against this.
      s.poseVersion = 0;
      s.posePosition = s.writtenPosition;
      s.poseRotation = s.writtenRotation;
      s.pose = w;
      s.seenValid = true;
      s.seenParent = parent;
      s.seenParentVersion = parent ? upVersion : 0;
      s.seenLocalPosition = t->localPosition;
      s.seenLocalRotation = t->localRotation;
      s.seenLocalScale = t->localScale;
    }
    if (up && up->IsChildOf(t)) up = nullptr;
  }
}

void PhysicsWorld::Step(float dt) {
  if (!(dt > 0)) return;
  stepping = true;
  Sync(true);
  // Who flies free this step: a body in free flight that could meet something rejoins
  // Bullet's step first; a body that now flies alone leaves it.
  moving.clear();
  movingLayers = 0;
  auto move = [this](Rigidbody* rb) {
    moving.push_back(rb);
    const int l = rb->state->body->getUserIndex();
    // A layer out of range meets everything.
    movingLayers |= l >= 0 && l < 32 ? 1u << unsigned(l) : 0xFFFFFFFFu;
  };
  for (Rigidbody* rb : bodies)
    if (!rb->flyingFree && rb->state->inWorld && !rb->state->body->isStaticObject()) move(rb);
  ListObstacles();
  // Bullet moves a proxy left alone for two steps to its tree of still objects, and moving
  // between its trees makes and frees tree nodes; parked bodies and bodies in free flight are
  // touched each step so they wait in the tree of moving ones, where they come back.
  // Touching one with its own box only moves it to the current stage's list, which is all
  // that is done here (the tree is left as it is, as Bullet leaves it for a box it contains);
  // one already in the tree of still objects is touched as Bullet would, after the others.
  auto& dbvt = static_cast<btDbvtBroadphase&>(*broadphase);
  auto keepMoving = [&dbvt](btRigidBody& body) {
    auto* proxy = static_cast<btDbvtProxy*>(body.getBroadphaseHandle());
    if (!proxy || proxy->stage == dbvt.m_stageCurrent) return true;
    if (proxy->stage == btDbvtBroadphase::STAGECOUNT) return false;
    btDbvtProxy*& from = dbvt.m_stageRoots[proxy->stage];
    if (proxy->links[0]) proxy->links[0]->links[1] = proxy->links[1];
    else from = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    btDbvtProxy*& to = dbvt.m_stageRoots[dbvt.m_stageCurrent];
    proxy->links[0] = nullptr;
    proxy->links[1] = to;
    if (to) to->links[0] = proxy;
    to = proxy;
    proxy->stage = dbvt.m_stageCurrent;
    return true;
  };
  auto touch = [this](btRigidBody& body) {
    btBroadphaseProxy* proxy = body.getBroadphaseHandle();
    broadphase->setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher.get());
  };
  bool stillFree = false;  // a body in free flight whose proxy sits with the still objects
  for (size_t i = 0; i < freeBodies.size();) {
    Rigidbody* rb = freeBodies[i];
    if (!WithinReach(*rb, dt)) {
      // Its data is at hand now: kept in Bullet's current stage here rather than in a pass
      // of its own.
      stillFree = !keepMoving(*rb->state->body) || stillFree;
      ++i;
      continue;
    }
    Rejoin(*rb);
    SyncBody(*rb, true);
    SyncCollider(*rb->state->children[0].collider);
    FinishBody(*rb);
    move(rb);
  }
  for (Rigidbody* rb : bodies)
    if (!rb->flyingFree && CanFlyFree(*rb) && !WithinReach(*rb, dt)) FlyFree(*rb);
  for (Rigidbody* rb : parked)
    if (!keepMoving(*rb->state->body)) touch(*rb->state->body);
  if (stillFree)
    for (Rigidbody* rb : freeBodies)
      if (!keepMoving(*rb->state->body)) touch(*rb->state->body);
  dynamics->stepSimulation(dt, 0);  // exactly one step of dt
  WriteBack(dt);
  Sync(false, 0);  // triggers and children follow the bodies that moved
  DetectTriggers();
  stepping = false;
}

void PhysicsWorld::DetectTriggers() {
  // Kept lists: this runs every step. Nothing below adds or removes colliders before the
  // handlers run, so the collider list is walked as it is.
  std::vector<std::pair<int32_t, int32_t>>& now = overlapNow;
  now.clear();
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;
  entered.swap(enteredScratch);  // a handler that steps again gets its own list
  entered.clear();
  for (Collider* t : colliders) {
    auto& s = *t->state;
    if (!t->isTrigger || !s.inWorld) continue;
    OverlapProbe probe(&s.object, 0xFFFFFFFFu, true, triggerFound);
    triggerFound.clear();
    dynamics->contactTest(&s.object, probe);
    if (freeLayers) {
      btVector3 lo, hi;
      s.object.getCollisionShape()->getAabb(s.object.getWorldTransform(), lo, hi);
      AddFreeTo(s.object, lo, hi, 0xFFFFFFFFu, probe);
    }
    for (Collider* o : probe.found) {
      if (o == t) continue;
      Rigidbody* ra = s.attached;
      Rigidbody* rb = o->state->attached;
      // As on the host: one side needs a body, and a body's parts never trigger each other.
      if (!ra && !rb) continue;
      if (ra && ra == rb) continue;
      if (Physics::GetIgnoreLayerCollision(t->layer(), o->layer())) continue;
      const int32_t ia = t->GetInstanceID(), ib = o->GetInstanceID();
      const std::pair<int32_t, int32_t> key{std::min(ia, ib), std::max(ia, ib)};
      auto at = std::lower_bound(now.begin(), now.end(), key);
      if (at != now.end() && *at == key) continue;
      now.insert(at, key);
      if (!std::binary_search(overlapping.begin(), overlapping.end(), key)) entered.emplace_back(t, o);
    }
  }
  overlapping.swap(now);

  auto send = [](Collider* self, Collider* other) {
    GameObject* targets[2] = {self->gameObject(), nullptr};
    if (Rigidbody* rb = self->state->attached; rb && rb->gameObject() != targets[0])
      targets[1] = rb->gameObject();
    for (GameObject* go : targets) {
      if (!go) continue;
      auto comps = go->Components();
      for (auto& comp : comps)
        if (!comp->IsDestroyed()) Collider::DeliverTriggerEnter(comp.get(), other);
    }
  };
  // Handlers may destroy or switch off either side; check before each call.
  auto live = [](const Ref<Collider>& c) { return c && !c->IsDestroyed() && c->world; };
  for (auto& [a, b] : entered) {
    if (live(a) && live(b)) send(a.get(), b.get());
    if (live(a) && live(b)) send(b.get(), a.get());
  }
  entered.clear();
  if (enteredScratch.capacity() < entered.capacity()) enteredScratch.swap(entered);
}

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionObject& probeObject, int layerMask,
                                             bool triggers) {
  std::vector<Collider*> found;
  OverlapProbe probe(&probeObject, uint32_t(layerMask), triggers, found);
  dynamics->contactTest(&probeObject, probe);
  return found;
}

namespace {

// Squared distance from p to the triangle abc (closest point by Voronoi regions).
float TriangleDistance2(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return ap.length2();
  const btVector3 bp = p - b;
  const float d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return bp.length2();
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return (ap - ab * (d1 / (d1 - d3))).length2();
  const btVector3 cp = p - c;
  const float d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return cp.length2();
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return (ap - ac * (d2 / (d2 - d6))).length2();
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return (bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))).length2();
  const float denom = va + vb + vc;
  if (!(std::fabs(denom) > 0)) return std::min({ap.length2(), bp.length2(), cp.length2()});
  const float v = vb / denom, w = vc / denom;
  return (ap - ab * v - ac * w).length2();
}

// Squared distance between the segments p1q1 and p2q2.
float SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
  const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.length2();
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dot(r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dot(d2), denom = a * e - b * b;
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from the segment pq (a point when p == q) to the triangle abc.
float SegmentTriangleDistance2(const btVector3& p, const btVector3& q, const btVector3& a, const btVector3& b,
                               const btVector3& c) {
  float best = std::min(TriangleDistance2(p, a, b, c), TriangleDistance2(q, a, b, c));
  const btVector3 d = q - p;
  if (d.length2() <= 1e-12f) return best;
  // Crossing the triangle's face.
  const btVector3 e1 = b - a, e2 = c - a, h = d.cross(e2);
  const float det = e1.dot(h);
  if (std::fabs(det) > 1e-12f) {
    const float inv = 1 / det;
    const btVector3 sv = p - a;
    const float u = sv.dot(h) * inv;
    const btVector3 qv = sv.cross(e1);
    const float v = d.dot(qv) * inv, t = e2.dot(qv) * inv;
    if (u >= 0 && v >= 0 && u + v <= 1 && t >= 0 && t <= 1) return 0;
  }
  best = std::min(best, SegmentDistance2(p, q, a, b));
  best = std::min(best, SegmentDistance2(p, q, b, c));
  return std::min(best, SegmentDistance2(p, q, c, a));
}

}  // namespace

// Whether a sphere swept from p0 to p1 touches a standalone mesh collider: walks the mesh's own
// tree and stops at the first triangle in reach. Bullet's contact test would build a contact
// for every triangle the probe covers (tens of thousands on a dense mesh), and a query only
// asks which colliders. Returns false when it cannot tell (no quantized tree).
bool PhysicsWorld::SweptSphereTouchesMesh(const Collider& c, const btVector3& p0, const btVector3& p1,
                                          float radius, bool& touches) {
  const ColliderShape& built = c.state->built;
  auto* scaled = dynamic_cast<btScaledBvhTriangleMeshShape*>(built.shape.get());
  if (!scaled) return false;
  btOptimizedBvh* bvh = scaled->getChildShape()->getOptimizedBvh();
  if (!bvh || !bvh->isQuantized()) return false;
  const btVector3 scale = scaled->getLocalScaling();
  const btTransform toLocal = c.state->object.getWorldTransform().inverse();
  const btVector3 a = toLocal * p0, b = toLocal * p1;  // the scaled mesh's space
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    const float x0 = (std::min(a[i], b[i]) - radius) / scale[i], x1 = (std::max(a[i], b[i]) + radius) / scale[i];
    lo[i] = std::min(x0, x1);
    hi[i] = std::max(x0, x1);
  }
  unsigned short qlo[3], qhi[3];
  bvh->quantizeWithClamp(qlo, lo, 0);
  bvh->quantizeWithClamp(qhi, hi, 1);
  const auto& nodes = bvh->getQuantizedNodeArray();
  const int count = nodes.size();
  touches = false;
  if (count == 0) return true;
  const int end = nodes[0].isLeafNode() ? 1 : nodes[0].getEscapeIndex();
  const float r2 = radius * radius;
  const bool point = (b - a).length2() <= 1e-12f;
  const float* v = built.vertices.data();
  const int* idx = built.indices.data();
  const size_t triangles = built.indices.size() / 3;
  int i = 0;
  while (i < end && i < count) {
    const btQuantizedBvhNode& n = nodes[i];
    bool overlap = qlo[0] <= n.m_quantizedAabbMax[0] && qhi[0] >= n.m_quantizedAabbMin[0] &&
                         qlo[1] <= n.m_quantizedAabbMax[1] && qhi[1] >= n.m_quantizedAabbMin[1] &&
                         qlo[2] <= n.m_quantizedAabbMax[2] && qhi[2] >= n.m_quantizedAabbMin[2];
    const bool leaf = n.isLeafNode();
    // A sphere's box reaches well past the sphere near its corners; cut boxes by true distance
    // (in the scaled space a node's box stays axis-aligned).
    if (overlap && point) {
      const btVector3 bmin = bvh->unQuantize(n.m_quantizedAabbMin) * scale;
      const btVector3 bmax = bvh->unQuantize(n.m_quantizedAabbMax) * scale;
      float d2 = 0;
      for (int k = 0; k < 3; ++k) {
        const float low = std::min(bmin[k], bmax[k]), high = std::max(bmin[k], bmax[k]);
        const float e = a[k] < low ? low - a[k] : (a[k] > high ? a[k] - high : 0.0f);
        d2 += e * e;
      }
      overlap = d2 <= r2;
    }
    if (leaf && overlap) {
      const size_t t = size_t(n.getTriangleIndex());
      if (t < triangles) {
        btVector3 corner[3];
        for (int k = 0; k < 3; ++k) {
          const float* q = v + size_t(idx[t * 3 + size_t(k)]) * 3;
          corner[k] = btVector3(q[0], q[1], q[2]) * scale;
        }
        if (SegmentTriangleDistance2(a, b, corner[0], corner[1], corner[2]) <= r2) {
          touches = true;
          return true;
        }
      }
    }
    i += (overlap || leaf) ? 1 : n.getEscapeIndex();
  }
  return true;
}

bool PhysicsWorld::NothingWithin(const Vector3& p0, const Vector3& p1, float radius, int layerMask, bool triggers) {
  const uint32_t mask = uint32_t(layerMask);
  if (mask == 0xFFFFFFFFu || (mask & freeLayers)) return false;
  const Scope* scope = nullptr;
  for (const Scope& sc : scopes)
    if (sc.valid && sc.mask == mask) scope = &sc;
  if (!scope) return false;
  // The path's own box, a little wider than rounding: anything the query could report has a
  // point within `radius` of the path, so inside this box and its own box in Bullet's trees.
  const float pad = radius + 1e-3f * (1 + std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p0.z),
                                                    std::fabs(p1.x), std::fabs(p1.y), std::fabs(p1.z)}));
  const btVector3 lo = ToBt(glm::min(p0, p1) - Vector3(pad)), hi = ToBt(glm::max(p0, p1) + Vector3(pad));
  for (Collider* c : scope->colliders) {
    const auto& cs = *c->state;
    if (cs.body) return false;  // went into a body since the scope was listed
    if (!cs.inWorld || (!triggers && c->isTrigger)) continue;
    const btBroadphaseProxy* proxy = cs.object.getBroadphaseHandle();
    if (!proxy || TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
  }
  for (Rigidbody* rb : scope->bodies) {
    const auto& s = *rb->state;
    if (!s.inWorld || s.parkedIn || s.free) continue;
    const btBroadphaseProxy* proxy = s.body->getBroadphaseHandle();
    if (!proxy || TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax)) return false;
  }
  return true;
}

void PhysicsWorld::OverlapSwept(btCollisionObject& probeObject, const Vector3& p0, const Vector3& p1,
                                float radius, int layerMask, bool triggers,
                                std::vector<Collider*>& found) {
  found.clear();
  OverlapProbe probe(&probeObject, uint32_t(layerMask), triggers, found);
  // The candidates in the order Bullet's own contact test would visit them.
  struct Gather : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
      out->push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } gather;
  candidates.clear();
  gather.out = &candidates;
  btVector3 lo, hi;
  probeObject.getCollisionShape()->getAabb(probeObject.getWorldTransform(), lo, hi);
  dynamics->getBroadphase()->aabbTest(lo, hi, gather);
  const btVector3 a = ToBt(p0), b = ToBt(p1);
  for (btCollisionObject* o : candidates) {
    if (!probe.needsCollision(o->getBroadphaseHandle())) continue;
    if (o->getUserIndex2() & kStandalone) {
      auto* col = static_cast<Collider*>(o->getUserPointer());
      if (col && col->state->built.shape &&
          col->state->built.shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        if ((!triggers && col->isTrigger) || !(uint32_t(layerMask) & (1u << col->layer()))) continue;
        bool touches = false;
        if (SweptSphereTouchesMesh(*col, a, b, radius, touches)) {
          if (touches && std::find(probe.found.begin(), probe.found.end(), col) == probe.found.end())
            probe.found.push_back(col);
          continue;
        }
      }
    }
    // Nothing on this candidate could be reported: spare the narrow phase.
    if (o->getUserIndex2() & kBody) {
      auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
      bool any = false;
      for (const auto& child : rb->state->children)
        any = any || ((triggers || !child.collider->isTrigger) && (uint32_t(layerMask) >> unsigned(child.collider->layer())) & 1u);
      if (!any) continue;
    } else if (o->getUserIndex2() & kStandalone) {
      auto* col = static_cast<Collider*>(o->getUserPointer());
      if (col && ((!triggers && col->isTrigger) || !((uint32_t(layerMask) >> unsigned(col->layer())) & 1u))) continue;
    }
    dynamics->contactPairTest(&probeObject, o, probe);
  }
  AddFreeTo(probeObject, lo, hi, uint32_t(layerMask), probe);
}

namespace {

struct RayProbe : btCollisionWorld::RayResultCallback {
  btVector3 from, to;
  uint32_t mask;
  bool triggers, all;
  std::vector<RaycastHit> hits;

  RayProbe(const btVector3& f, const btVector3& t, uint32_t m, bool tr, bool a)
      : from(f), to(t), mask(m), triggers(tr), all(a) {
    if (!Physics::queriesHitBackfaces) m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex2() & kParked) return false;
    return triggers || !(o->getUserIndex2() & kTrigger);
  }

  Collider* Resolve(const btCollisionWorld::LocalRayResult& r) const {
    const btCollisionObject* o = r.m_collisionObject;
    if (o->getUserIndex2() & kStandalone) return static_cast<Collider*>(o->getUserPointer());
    if (!(o->getUserIndex2() & kBody)) return nullptr;
    auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
    const btCompoundShape& compound = PhysicsWorld::CompoundOf(*rb);
    // A body of one part is that part's shape.
    if (o->getCollisionShape() != &compound) return static_cast<Collider*>(o->getCollisionShape()->getUserPointer());
    const auto* info = r.m_localShapeInfo;
    // Bullet names the child for convex parts, but for a mesh part only the triangle.
    if (info && info->m_shapePart < 0) {
      int i = info->m_triangleIndex;
      if (i < 0 || i >= compound.getNumChildShapes()) return nullptr;
      return static_cast<Collider*>(compound.getChildShape(i)->getUserPointer());
    }
    Collider* only = nullptr;
    int meshes = 0;
    for (int i = 0; i < compound.getNumChildShapes(); ++i)
      if (compound.getChildShape(i)->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        ++meshes;
        only = static_cast<Collider*>(compound.getChildShape(i)->getUserPointer());
      }
    if (meshes <= 1) return only;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
      const btCollisionShape* shape = compound.getChildShape(i);
      if (shape->getShapeType() != SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE) continue;
      btCollisionWorld::ClosestRayResultCallback one(from, to);
      one.m_flags = m_flags;
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to),
                                      const_cast<btCollisionObject*>(o), shape,
                                      o->getWorldTransform() * compound.getChildTransform(i), one);
      if (one.hasHit() && std::fabs(one.m_closestHitFraction - r.m_hitFraction) < 1e-5f)
        return static_cast<Collider*>(shape->getUserPointer());
    }
    return only;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = Resolve(r);
    if (!c || (!triggers && c->isTrigger) || !(mask & (1u << c->layer()))) return m_closestHitFraction;
    const float f = r.m_hitFraction;
    const Vector3 a = FromBt(from), dir = FromBt(to - from);
    RaycastHit h;
    h.collider = c;
    h.distance = f * glm::length(dir);
    h.point = a + dir * f;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    h.normal = n.length2() > 0 ? glm::normalize(FromBt(n)) : Vector3(0, 0, 0);
    if (auto* mc = dynamic_cast<MeshCollider*>(c); mc && r.m_localShapeInfo) {
      if (const ColliderShape* built = PhysicsWorld::BuiltOf(*mc)) {
        const int t = r.m_localShapeInfo->m_triangleIndex;
        if (t >= 0 && size_t(t) < built->triangleMap.size()) {
          h.triangleIndex = built->triangleMap[size_t(t)];
          // The face normal in the world, from the triangle itself (right under any scale).
          const btTransform pose = ColliderPose(*mc);
          const Vector3 scale = mc->transform()->lossyScale();
          Vector3 w[3];
          for (int k = 0; k < 3; ++k) {
            const float* v = &built->vertices[size_t(built->indices[size_t(t) * 3 + k]) * 3];
            w[k] = FromBt(pose * ToBt(Vector3(v[0], v[1], v[2]) * scale));
          }
          Vector3 fn = glm::cross(w[1] - w[0], w[2] - w[0]);
          if (glm::length(fn) > 1e-12f) {
            fn = glm::normalize(fn);
            h.normal = glm::dot(fn, dir) > 0 ? -fn : fn;
          }
        }
      }
    }
    if (!all) {
      if (f <= m_closestHitFraction) {
        m_closestHitFraction = f;
        m_collisionObject = r.m_collisionObject;
        hits.assign(1, h);
      }
      return m_closestHitFraction;
    }
    auto it = std::find_if(hits.begin(), hits.end(), [c](const RaycastHit& e) { return e.collider == c; });
    if (it == hits.end())
      hits.push_back(h);
    else if (h.distance < it->distance)
      *it = h;
    return m_closestHitFraction;
  }
};

}  // namespace

bool PhysicsWorld::CanFlyFree(Rigidbody& rb) const {
  const auto& s = *rb.state;
  if (!freeFlight || !s.inWorld || s.parkedIn || !s.tuned || rb.isKinematic || s.appliedKinematic) return false;
  if (s.pendingPosition || s.pendingRotation || s.children.size() != 1) return false;
  const Tuning tune = TuningOf(rb);
  if (rb.EffectiveMass() != s.appliedMass || tune.layer != s.appliedLayer || tune.drag != s.appliedDrag ||
      tune.angularDrag != s.appliedAngularDrag || rb.freezeRotation != s.appliedFreeze ||
      !(tune.gravity == s.appliedGravity) || !Zero(tune.gravity))
    return false;
  const btRigidBody& body = *s.body;
  if (!Zero(body.getTotalForce()) || !Zero(body.getTotalTorque()) || !Zero(body.getAngularVelocity()))
    return false;
  Collider* part = s.children[0].collider;
  const auto& cs = *part->state;
  if (part->world != this || part->isTrigger || part->gameObject() != rb.gameObject() || cs.body != &rb ||
      !cs.built.shape || cs.built.shape.get() != s.children[0].shape || body.getCollisionShape() != s.children[0].shape)
    return false;
  if (!(part->Params() == cs.builtParams) || part->LocalCenter() != cs.syncedCenter || part->layer() != cs.syncedLayer)
    return false;
  // Bodies in free flight never meet one another.
  for (uint32_t m = freeLayers | (1u << unsigned(tune.layer)); m; m &= m - 1)
    if (!Physics::GetIgnoreLayerCollision(tune.layer, std::countr_zero(m))) return false;
  return true;
}

bool PhysicsWorld::KeepFree(Rigidbody& rb) {
  if (!CanFlyFree(rb)) return false;
  auto& s = *rb.state;
  const Transform* t = rb.transform();
  const Transform* parent = t->parent();
  const uint64_t parentVersion = parent ? parent->WorldVersion() : 0;
  const bool sameUp = s.seenValid && parent == s.seenParent && parentVersion == s.seenParentVersion;
  // Its own values and its parent's pose as last seen: the same world pose, read as before.
  if (sameUp && SameBits(t->localPosition, s.seenLocalPosition) && SameBits(t->localRotation, s.seenLocalRotation) &&
      SameBits(t->localScale, s.seenLocalScale))
    return true;
  // The world pose from the parent's, by the transform's own expressions (its own matrix is
  // not needed here); what is as last seen under the same parent pose stands as it was (most
  // often the ball's own turn is all that changed).
  if (!sameUp || !SameBits(t->localScale, s.seenLocalScale)) {
    const Vector3 scale = parent ? parent->lossyScale() * t->localScale : t->localScale;
    if (scale != s.children[0].collider->state->builtScale) return false;
  }
  if (!sameUp || !SameBits(t->localPosition, s.seenLocalPosition))
    s.posePosition = parent ? Vector3(parent->localToWorldMatrix() * Vector4(t->localPosition, 1)) : t->localPosition;
  else
    s.posePosition = s.writtenPosition;
  if (!sameUp || !SameBits(t->localRotation, s.seenLocalRotation))
    s.poseRotation = parent ? parent->rotation() * SanitizeRotation(t->localRotation) : SanitizeRotation(t->localRotation);
  else
    s.poseRotation = s.writtenRotation;
  // As SyncBody: game code moved it, a teleport that keeps its velocity.
  if (s.posePosition != s.writtenPosition || s.poseRotation != s.writtenRotation) {
    s.pose = PoseFrom(s.posePosition, s.poseRotation);
    s.body->setWorldTransform(s.pose);
    s.body->setInterpolationWorldTransform(s.pose);
  }
  s.writtenPosition = s.posePosition;
  s.writtenRotation = s.poseRotation;
  s.seenValid = true;
  s.seenParent = parent;
  s.seenParentVersion = parentVersion;
  s.seenLocalPosition = t->localPosition;
  s.seenLocalRotation = t->localRotation;
  s.seenLocalScale = t->localScale;
  return true;
}

bool PhysicsWorld::WithinReach(Rigidbody& rb, float dt) {
  const btRigidBody& body = *rb.state->body;
  const btCollisionShape* shape = body.getCollisionShape();
  btVector3 lo, hi, lo2, hi2;
  if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    // A sphere's box is its centre give or take its margin, whatever the turn (Bullet's own
    // expressions, without copying the pose twice).
    const btScalar m = static_cast<const btSphereShape*>(shape)->getMargin();
    const btVector3 extent(m, m, m);
    const btVector3& from = body.getWorldTransform().getOrigin();
    const btVector3 to = from + body.getLinearVelocity() * dt;
    lo = from - extent;
    hi = from + extent;
    lo2 = to - extent;
    hi2 = to + extent;
  } else {
    btTransform at = body.getWorldTransform();
    shape->getAabb(at, lo, hi);
    at.setOrigin(at.getOrigin() + body.getLinearVelocity() * dt);
    shape->getAabb(at, lo2, hi2);
  }
  lo.setMin(lo2);
  hi.setMax(hi2);
  const btVector3 pad(kFreeReach, kFreeReach, kFreeReach);
  lo -= pad;
  hi += pad;
  const int layer = rb.state->appliedLayer;
  if (layer != meetsOf) {
    meetsOf = layer;
    meets = 0;
    for (int l = 0; l < 32; ++l)
      if (!Physics::GetIgnoreLayerCollision(layer, l)) meets |= 1u << unsigned(l);
  }
  // Everything solid in Bullet's trees, listed at the step's start; a body that has left the
  // step since carries its marks. A ball that flew off meets not even the box around them all.
  if (!obstacles.empty() && TestAabbAgainstAabb2(lo, hi, obstaclesLo, obstaclesHi)) {
    for (const Obstacle& o : obstacles) {
      if (o.object == &body || !((meets >> unsigned(o.layer & 31)) & 1u) ||
          (o.object->getUserIndex2() & (kTrigger | kParked)))
        continue;
      if (TestAabbAgainstAabb2(lo, hi, o.lo, o.hi)) return true;
    }
  }
  // Bodies in Bullet's step may come this way during the step.
  if (!(movingLayers & meets)) return false;
  for (Rigidbody* other : moving) {
    if (other == &rb || other->state->free) continue;
    const btRigidBody& o = *other->state->body;
    if (Physics::GetIgnoreLayerCollision(layer, o.getUserIndex())) continue;
    btVector3 olo, ohi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), olo, ohi);
    const btVector3 reach = o.getLinearVelocity().absolute() * dt + pad;
    if (TestAabbAgainstAabb2(lo, hi, olo - reach, ohi + reach)) return true;
  }
  return false;
}

void PhysicsWorld::ListObstacles() {
  obstacles.clear();
  meetsOf = -1;  // the layer matrix may have changed since the last step
  auto add = [this](const btCollisionObject& o) {
    const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy || (o.getUserIndex2() & (kTrigger | kParked))) return;
    if (obstacles.empty()) {
      obstaclesLo = proxy->m_aabbMin;
      obstaclesHi = proxy->m_aabbMax;
    }
    obstaclesLo.setMin(proxy->m_aabbMin);
    obstaclesHi.setMax(proxy->m_aabbMax);
    obstacles.push_back({proxy->m_aabbMin, proxy->m_aabbMax, &o, o.getUserIndex()});
  };
  for (Collider* c : colliders)
    if (c->state->inWorld) add(c->state->object);
  for (Rigidbody* rb : bodies)
    if (!rb->flyingFree && rb->state->inWorld) add(*rb->state->body);
}

void PhysicsWorld::FlyFree(Rigidbody& rb) {
  auto& s = *rb.state;
  btRigidBody& body = *s.body;
  // Bullet passes it by as it does a parked body.
  LeaveStep(body, kBody | kDynamic | kParked | kFree);
  s.free = true;
  rb.flyingFree = true;
  for (auto& child : s.children)
    if (child.collider->state->body == &rb) child.collider->state->ofFreeBody = true;
  s.seenValid = false;
  freeBodies.push_back(&rb);
  CountFree(s.appliedLayer, 1);
}

void PhysicsWorld::Rejoin(Rigidbody& rb) {
  auto& s = *rb.state;
  if (!s.free) return;
  s.free = false;
  rb.flyingFree = false;
  for (auto& child : s.children)
    if (child.collider->state->body == &rb) child.collider->state->ofFreeBody = false;
  s.seenValid = false;
  std::erase(freeBodies, &rb);
  CountFree(s.appliedLayer, -1);
  dynamics->Relist(s.body.get());
  s.tuned = false;  // FinishBody hands Bullet its flags and activation again
  s.aabbStale = true;
  s.poseVersion = 0;
}

void PhysicsWorld::StepFree(btRigidBody& b, float dt) {
  // What Bullet's step does to a body that meets nothing, less what changes nothing: damping
  // scales by 1 without linear drag and leaves no spin at zero, and the interpolation pose
  // Bullet predicts first is overwritten by proceedToTransform with the same prediction.
  if (b.getLinearDamping() != 0 || !Zero(b.getAngularVelocity())) b.applyDamping(dt);
  b.setHitFraction(1);
  btTransform next;
  b.predictIntegratedTransform(dt, next);
  b.proceedToTransform(next);
}

void PhysicsWorld::RefreshFree(uint32_t layerMask) {
  if (!(layerMask & freeLayers)) return;
  for (size_t i = 0; i < freeBodies.size();) {
    Rigidbody* rb = freeBodies[i];
    if (!((layerMask >> unsigned(rb->state->appliedLayer)) & 1u) || KeepFree(*rb))
      ++i;
    else
      Rejoin(*rb);  // leaves the list; synced with the others
  }
}

void PhysicsWorld::LeaveStep(btRigidBody& body, int marks) {
  if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
    dynamics->getPairCache()->cleanProxyFromPairs(proxy, dispatcher.get());
    dynamics->getPairCache()->removeOverlappingPairsContainingProxy(proxy, dispatcher.get());
  }
  body.setUserIndex2(marks);
  body.forceActivationState(DISABLE_SIMULATION);
  // Bullet's step need not walk it, and queries near where it was need not pass it by.
  dynamics->Unlist(&body);
  MoveAway(body);
}

void PhysicsWorld::MoveAway(btRigidBody& body) {
  btBroadphaseProxy* proxy = body.getBroadphaseHandle();
  if (!proxy) return;
  // Far from anything, each in a spot of its own, so neither queries nor Bullet's pair
  // search walk it.
  // Spots taken in bit-reversed order scatter over the grid: spots taken along a line make
  // Bullet's tree a deep comb, and every later move then walks all of it.
  const unsigned slot = farSlot++ % 65536u;
  auto spread = [](unsigned v) {
    unsigned r = 0;
    for (int b = 0; b < 8; ++b) r |= ((v >> b) & 1u) << (7 - b);
    return r;
  };
  const btVector3 at(1e6f + 4.0f * float(spread(slot % 256u)), 1e6f, 1e6f + 4.0f * float(spread(slot / 256u)));
  // Its marks already keep it out of every pair, so Bullet need not search for pairs there.
  auto& dbvt = static_cast<btDbvtBroadphase&>(*broadphase);
  const bool deferred = dbvt.m_deferedcollide;
  dbvt.m_deferedcollide = true;
  broadphase->setAabb(proxy, at, at + btVector3(1, 1, 1), dispatcher.get());
  dbvt.m_deferedcollide = deferred;
}

void PhysicsWorld::AddFreeTo(btCollisionObject& probe, const btVector3& lo, const btVector3& hi, uint32_t layerMask,
                             btCollisionWorld::ContactResultCallback& result) {
  if (!(layerMask & freeLayers)) return;
  const btVector3 pad(1e-3f, 1e-3f, 1e-3f);
  for (Rigidbody* rb : freeBodies) {
    if (!((layerMask >> unsigned(rb->state->appliedLayer)) & 1u)) continue;
    btRigidBody& body = *rb->state->body;
    btVector3 blo, bhi;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), blo, bhi);
    if (TestAabbAgainstAabb2(lo - pad, hi + pad, blo, bhi)) dynamics->contactPairTest(&probe, &body, result);
  }
}

void PhysicsWorld::CountFree(int layer, int change) {
  const unsigned l = unsigned(layer & 31);
  freeOnLayer[l] += change;
  if (freeOnLayer[l] > 0)
    freeLayers |= 1u << l;
  else
    freeLayers &= ~(1u << l);
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* rb) {
  auto& s = *c.state;
  if (s.attached == rb) return;
  if (s.attached) std::erase(s.attached->state->attachedHere, &c);
  s.attached = rb;
  if (rb) rb->state->attachedHere.push_back(&c);
}

const btCompoundShape& PhysicsWorld::CompoundOf(const Rigidbody& rb) { return rb.state->compound; }
const ColliderShape* PhysicsWorld::BuiltOf(const Collider& c) {
  return c.state->hasBuilt && c.state->built.shape ? &c.state->built : nullptr;
}

std::vector<RaycastHit> PhysicsWorld::Ray(const Vector3& from, const Vector3& to, int layerMask,
                                          bool triggers, bool all) {
  RayProbe probe(ToBt(from), ToBt(to), uint32_t(layerMask), triggers, all);
  dynamics->rayTest(probe.from, probe.to, probe);
  if (uint32_t(layerMask) & freeLayers) {
    const btTransform a(btQuaternion::getIdentity(), probe.from), b(btQuaternion::getIdentity(), probe.to);
    const btVector3 d = probe.to - probe.from;
    for (Rigidbody* rb : freeBodies) {
      if (!((uint32_t(layerMask) >> unsigned(rb->state->appliedLayer)) & 1u)) continue;
      btRigidBody& body = *rb->state->body;
      btVector3 lo, hi;
      body.getCollisionShape()->getAabb(body.getWorldTransform(), lo, hi);
      // The segment against the box first (slabs).
      float t0 = 0, t1 = 1;
      for (int k = 0; k < 3 && t0 <= t1; ++k) {
        if (std::fabs(d[k]) < 1e-12f) {
          if (probe.from[k] < lo[k] || probe.from[k] > hi[k]) t0 = 2;
          continue;
        }
        float ta = (lo[k] - probe.from[k]) / d[k], tb = (hi[k] - probe.from[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
      }
      if (t0 > t1) continue;
      btCollisionWorld::rayTestSingle(a, b, &body, body.getCollisionShape(), body.getWorldTransform(), probe);
    }
  }
  return std::move(probe.hits);
}

}  // namespace Engine
