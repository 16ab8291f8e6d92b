#pragma once
// Base of the physics shapes on a scene object. A collider is in its scene's physics world while
// it is enabled and its object is active in the hierarchy, and it follows its transform's world
// pose and lossy scale at every physics step. A solid collider under a Rigidbody (on its object
// or an ancestor) moves with that body; the others stay where their transforms put them.
// Triggers push nothing: they report OnTriggerEnter to both objects when something comes in.
#include <cstdint>
#include <memory>

#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

class btCollisionShape;

namespace Engine {

class Rigidbody;
class PhysicsWorld;
struct ColliderShape;
struct ColliderState;

class Collider : public Component {
public:
  ~Collider() override;

  bool isTrigger = false;

  // The nearest enabled Rigidbody on this object or its ancestors, or null.
  Rigidbody* attachedRigidbody() const;
  // The object's layer (0..31).
  int layer() const;
  // World-space box around the shape where the transform puts it now.
  Bounds bounds() const;
  // Offset of the shape in the object's local space, before scaling.
  virtual Vector3 LocalCenter() const { return {0, 0, 0}; }

  void Fields(Archive& ar) override;

  // What a built shape depends on besides scale; a change rebuilds it.
  struct ShapeParams {
    Vector3 v{0, 0, 0};
    float a = 0, b = 0;
    int i = 0;
    const void* source = nullptr;
    uint64_t version = 0;
    bool operator==(const ShapeParams&) const = default;
  };

protected:
  Collider();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  virtual ShapeParams Params() const = 0;
  // Fills `out` for the given (signed) lossy scale; false when there is nothing to collide with.
  virtual bool BuildShape(ColliderShape& out, const Vector3& scale) const = 0;
private:
  friend class PhysicsWorld;
  static void DeliverTriggerEnter(Component* target, Collider* other);
  std::unique_ptr<ColliderState> state;
  PhysicsWorld* world = nullptr;
};

}  // namespace Engine
