/*
 * Ties a scene component to a Bullet body that it owns from construction to destruction. Enabling
 * hands the body to the scene's world and disabling takes it out, while velocities are read from
 * and written to the body directly. Kinematic-style moves are only stored here, for the world to
 * apply in a fixed step.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/assets/Archive.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

VERMELO_COMPONENT(Rigidbody, "Rigidbody");

Rigidbody::Rigidbody() : state(std::make_unique<RigidbodyState>()) {
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &state->compound);
  state->body = std::make_unique<btRigidBody>(info);
  // Lets code that gets this body back from Bullet find its component.
  state->body->setUserPointer(this);
}

Rigidbody::~Rigidbody() {
  if (world) world->Unregister(this);
  // Comes after Unregister, which can leave the body parked in Bullet; freeing the state while it
  // is still there would leave Bullet a dangling pointer.
  if (state->parkedIn) state->parkedIn->Evict(this);
}

void Rigidbody::Fields(Archive& ar) {
  ar("mass", mass);
  ar("drag", drag);
  ar("angularDrag", angularDrag);
  ar("useGravity", useGravity);
  ar("isKinematic", isKinematic);
  ar("freezeRotation", freezeRotation);
}

void Rigidbody::OnEnable() {
  if (GameObject* go = gameObject())
    if (PhysicsWorld* w = PhysicsWorld::For(go->scene(), true)) w->Register(this);
}

void Rigidbody::OnDisable() {
  if (world) world->Unregister(this);
}

void Rigidbody::OnDestroy() {
  if (world) world->Unregister(this);
  if (state->parkedIn) state->parkedIn->Evict(this);
}

Vector3 Rigidbody::velocity() const { return FromBt(state->body->getLinearVelocity()); }
void Rigidbody::SetVelocity(const Vector3& v) { state->body->setLinearVelocity(ToBt(v)); }
Vector3 Rigidbody::angularVelocity() const { return FromBt(state->body->getAngularVelocity()); }
void Rigidbody::SetAngularVelocity(const Vector3& w) { state->body->setAngularVelocity(ToBt(w)); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody& b = *state->body;
  const btVector3 f = ToBt(force);
  // Instant changes go straight to the velocity, with this component's mass, so they hold
  // even when the body was made dynamic a moment ago and the world has not seen it yet.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    // Bullet divides accumulated force by mass when it steps, so this cancels out: at mass 2, an
    // acceleration of 10 becomes a force of 20.
    case ForceMode::Acceleration: b.applyCentralForce(f * EffectiveMass()); break;
    case ForceMode::Impulse: b.setLinearVelocity(b.getLinearVelocity() + f / EffectiveMass()); break;
    case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f); break;
  }
}

// A second call before the fixed step replaces the first.
void Rigidbody::MovePosition(const Vector3& position) { state->pendingPosition = position; }
void Rigidbody::MoveRotation(const Quaternion& rotation) { state->pendingRotation = rotation; }

}  // namespace Engine
