#pragma once
// A body the physics world moves. Dynamic bodies fall and collide and the world writes their
// pose back to the transform after each step; kinematic bodies follow their transform (or
// MovePosition) and push dynamic ones. The shape is made of the solid colliders on this object
// and its descendants that have no nearer Rigidbody.
#include <memory>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

class PhysicsWorld;
struct RigidbodyState;

enum class ForceMode {
  Force = 0,           // continuous, scaled by mass and the step
  Impulse = 1,         // instant, scaled by mass
  VelocityChange = 2,  // instant, mass ignored
  Acceleration = 5,    // continuous, mass ignored
};

class Rigidbody : public Component {
public:
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;

  Vector3 velocity() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& w);
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // Where the body goes at the next physics step (kinematic bodies sweep there, pushing what
  // they meet; dynamic ones are placed there).
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Fields(Archive& ar) override;

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class PhysicsWorld;
  float EffectiveMass() const { return mass > 1e-7f ? mass : 1e-7f; }
  std::unique_ptr<RigidbodyState> state;
  PhysicsWorld* world = nullptr;
  // In free flight (as state->free), kept here too: every sync pass asks it of every body.
  bool flyingFree = false;
};

}  // namespace Engine
