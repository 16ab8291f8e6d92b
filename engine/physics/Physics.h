#pragma once
// Physics settings and queries against the current scene's world. Layers are the objects'
// `layer` values (0..31); a layer mask has bit `1 << layer` set for every layer it takes.
// Queries see colliders where their transforms are now.
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/Math.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
  UseGlobal = 0,  // follow Physics::queriesHitTriggers
  Ignore = 1,
  Collide = 2,
};

struct RaycastHit {
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};  // faces the ray's origin
  float distance = 0;
  int triangleIndex = -1;  // the mesh's triangle for mesh colliders, else -1
  Collider* collider = nullptr;

  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class Physics {
public:
  static constexpr int AllLayers = -1;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static inline bool queriesHitTriggers = true;
  // Rays go through the back faces of mesh triangles unless this is set.
  static inline bool queriesHitBackfaces = false;

  static Vector3 gravity();
  static void SetGravity(const Vector3& g);

  // Whether bodies and triggers on layers a and b meet (queries use masks instead).
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Back to gravity (0, -9.81, 0), every layer meeting every layer, queries hitting triggers.
  static void ResetSettings();

  // Moves every collider of the current scene to where its transform is now.
  static void SyncTransforms();

  static std::vector<Collider*> OverlapSphere(
      const Vector3& center, float radius, int layerMask = AllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapCapsule(
      const Vector3& point0, const Vector3& point1, float radius, int layerMask = AllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same into `results` (cleared first; its storage is kept), returning how many: for
  // callers that query every step and keep their list.
  static size_t OverlapSphereNonAlloc(
      const Vector3& center, float radius, std::vector<Collider*>& results, int layerMask = AllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static size_t OverlapCapsuleNonAlloc(
      const Vector3& point0, const Vector3& point1, float radius, std::vector<Collider*>& results,
      int layerMask = AllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The same against the world as the last query on the same layers left it, not moved to the
  // transforms again first: for a caller that knows nothing has moved since (one ball's
  // look-ahead after another's). Syncs as usual when it cannot reuse that query's sync.
  static size_t OverlapCapsuleNonAllocAsSynced(
      const Vector3& point0, const Vector3& point1, float radius, std::vector<Collider*>& results,
      int layerMask = AllLayers, QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  // The closest hit along the ray within maxDistance.
  static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      int layerMask, RaycastHit& hit,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = Infinity, int layerMask = AllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // The closest hit on each collider along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(
      const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
      int layerMask = AllLayers,
      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

}  // namespace Engine
