/*
 * Ties a collider to its scene's physics world and answers questions about its body, layer and
 * box. Enabling registers it, creating the world if needed; disabling, destruction and the
 * destructor take it out again. The live shape is built when the world syncs, so bounds() has to
 * cope without one.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/Archive.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

Collider::Collider() : state(std::make_unique<ColliderState>()) {}

Collider::~Collider() {
  // Unregister clears `world`, so whichever of OnDisable, OnDestroy and this comes first does the
  // work and the others skip it.
  if (world) world->Unregister(this);
}

void Collider::Fields(Archive& ar) { ar("isTrigger", isTrigger); }

void Collider::OnEnable() {
  if (GameObject* go = gameObject())
    if (PhysicsWorld* w = PhysicsWorld::For(go->scene(), true)) w->Register(this);
}

void Collider::OnDisable() {
  if (world) world->Unregister(this);
}

void Collider::OnDestroy() {
  if (world) world->Unregister(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The climb starts at this object, so a usable body here wins over one on a parent.
  for (Transform* t = transform(); t; t = t->parent())
    for (auto& c : t->gameObject()->Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->enabled() && !rb->IsDestroyed())
        return rb;
  return nullptr;
}

int Collider::layer() const {
  GameObject* go = gameObject();
  return go && go->layer >= 0 && go->layer < 32 ? go->layer : 0;
}

Bounds Collider::bounds() const {
  Bounds b;
  Transform* t = transform();
  if (!t) return b;
  const Vector3 scale = t->lossyScale();
  const btCollisionShape* shape = nullptr;
  // Declared at this level so that a shape built just for this call outlives the getAabb below.
  ColliderShape temp;
  // Never rebuild the live shape here: Bullet may still hold it.
  if (state->hasBuilt && state->builtParams == Params() && state->builtScale == scale)
    shape = state->built.shape.get();
  else if (BuildShape(temp, scale))
    shape = temp.shape.get();
  if (!shape) {
    // Without a shape, as for a mesh collider with no mesh, the box is a single point that ignores
    // LocalCenter.
    b.min = b.max = t->position();
    return b;
  }
  btVector3 lo, hi;
  shape->getAabb(ColliderPose(*this), lo, hi);
  b.min = FromBt(lo);
  b.max = FromBt(hi);
  return b;
}

void Collider::DeliverTriggerEnter(Component* target, Collider* other) {
  // The hook is protected in Component; a pointer to it named through this derived class may
  // be called on any component.
  void (Component::*hook)(Collider*) = &Collider::OnTriggerEnter;
  (target->*hook)(other);
}

}  // namespace Engine
