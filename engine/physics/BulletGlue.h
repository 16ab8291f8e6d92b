#pragma once
// Engine-side glue around Bullet, shared by the physics sources only (game code never includes
// it): conversions and the Bullet objects each collider and body owns.
#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/base/Math.h"
#include "engine/physics/Collider.h"

namespace Engine {

class Rigidbody;
class Transform;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }

// Flags kept in btCollisionObject::m_userIndex2; the layer lives in m_userIndex.
enum BodyKind : int {
  kStandalone = 1,  // a collider's own object; user pointer = Collider*
  kBody = 2,        // a rigid body's compound; user pointer = Rigidbody*
  kTrigger = 4,
  kDynamic = 8,
  kParked = 16,  // a body that left but stays in Bullet, meeting nothing (see PhysicsWorld::Park)
  kFree = 32,    // a body in free flight, moved by PhysicsWorld itself (also carries kParked)
};

// A built shape. The top shape carries the Collider* as its user pointer, which is how contact
// and ray results find their collider even inside a body's compound.
// Members are declared so that each one dies before what it points into.
struct ColliderShape {
  std::vector<float> vertices;   // meshes: local positions, xyz
  std::vector<int> indices;      // meshes: the triangles that were usable
  std::vector<int> triangleMap;  // meshes: Bullet's triangle -> the mesh's triangle
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::unique_ptr<btCollisionShape> inner;  // meshes: the tree the scaled shape wraps
  std::unique_ptr<btCollisionShape> shape;
};

struct ColliderState {
  ColliderShape built;
  bool hasBuilt = false;
  Collider::ShapeParams builtParams;
  Vector3 builtScale{0, 0, 0};
  btCollisionObject object;  // used while the collider stands alone (static or trigger)
  bool inWorld = false;
  int flags = 0;
  Rigidbody* body = nullptr;      // the body whose compound holds the shape
  bool ofFreeBody = false;        // that body is in free flight (read by every sync pass)
  Rigidbody* attached = nullptr;  // the attached body seen at the last sync
  // attachedRigidbody() as last walked, good while no body came or went and no transform
  // changed parent (bodies register on enable, so an enabled one above an active collider is
  // always registered).
  Rigidbody* attachedSeen = nullptr;
  uint64_t attachedHierarchy = 0, attachedBodies = 0;
  // What the last sync did, so a collider whose transform and settings did not change since
  // costs a comparison (queries sync what they see; many queries run between two steps).
  uint64_t syncedVersion = 0;  // 0: redo
  Rigidbody* syncedBody = nullptr;  // the body it went into, or null when it stood alone
  uint64_t syncedBodyVersion = 0;
  btTransform syncedLocal;  // its pose in that body
  Vector3 syncedCenter{0, 0, 0};
  int syncedLayer = -1;
};

class PhysicsWorld;

struct RigidbodyState {
  struct Child {
    Collider* collider;
    btCollisionShape* shape;
    btTransform local;
  };
  btCompoundShape compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Child> children, next;
  std::vector<Collider*> attachedHere;  // colliders whose `attached` is this body
  bool inWorld = false;
  bool placed = false;
  bool appliedKinematic = false;
  float appliedMass = -1;
  bool childrenChanged = true;
  // What FinishBody last handed Bullet, so an untouched body costs a comparison, not a dozen
  // setters and a broadphase update (every query and step syncs every body it can see).
  bool tuned = false;
  bool aabbStale = true;
  float appliedDrag = -1, appliedAngularDrag = -1;
  bool appliedFreeze = false;
  int appliedLayer = -1;
  btVector3 appliedGravity{0, 0, 0};
  // The pose read from the transform at the last sync, kept while its world version holds.
  uint64_t poseVersion = 0;
  Vector3 posePosition{0, 0, 0};
  Quaternion poseRotation = IdentityRotation();
  btTransform pose;
  Vector3 writtenPosition{0, 0, 0};
  Quaternion writtenRotation = IdentityRotation();
  PhysicsWorld* parkedIn = nullptr;  // the world holding it while it is switched off
  bool free = false;  // in free flight (see PhysicsWorld::FlyFree)
  // In free flight: the transform's own values and its parent's pose as last read or written,
  // so a transform nothing touched since costs a comparison, not a world pose of its own.
  bool seenValid = false;
  Vector3 seenLocalPosition{0, 0, 0};
  Quaternion seenLocalRotation = IdentityRotation();
  Vector3 seenLocalScale{1, 1, 1};
  const Transform* seenParent = nullptr;
  uint64_t seenParentVersion = 0;
  std::optional<Vector3> pendingPosition;
  std::optional<Quaternion> pendingRotation;
};

// The pose of the collider's shape: its transform's world pose moved by the scaled centre.
btTransform ColliderPose(const Collider& c);
// The collider a contact result refers to, walking up from a child or triangle wrapper.
Collider* ColliderOf(const btCollisionObjectWrapper* w);

}  // namespace Engine
