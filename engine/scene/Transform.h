#pragma once
// Position, rotation and scale relative to the parent; the hierarchy of scene objects.
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Engine {

class Transform : public Component {
public:
  Vector3 localPosition{0, 0, 0};
  Quaternion localRotation = IdentityRotation();
  Vector3 localScale{1, 1, 1};

  void Fields(Archive& ar) override;

  Transform* parent() const { return parentTransform; }
  // worldPositionStays: keep the world pose (true) or the local values (false).
  void SetParent(Transform* newParent, bool worldPositionStays = true);

  int childCount() const { return int(children.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  const std::vector<Transform*>& Children() const { return children; }
  // Child by name, or by a path of names separated by '/'.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  Transform* root();

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 position() const;
  void SetPosition(const Vector3& world);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& world);
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
  void SetEulerAngles(const Vector3& e) { SetRotation(EulerToQuaternion(e)); }
  Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation); }
  void SetLocalEulerAngles(const Vector3& e) {
    Moved();
    localRotation = EulerToQuaternion(e);
  }
  void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& r) {
    Moved();
    localPosition = p;
    localRotation = SanitizeRotation(r);
  }

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
  void Rotate(const Vector3& axis, float degrees, bool worldSpace = false);
  void LookAt(const Vector3& worldTarget, const Vector3& worldUp = {0, 1, 0});

  // Changes whenever this transform's world pose or scale may have changed (its own local values
  // or any ancestor's); equal numbers mean the same pose. Never 0.
  uint64_t WorldVersion() const { return World().version; }

  // Bumped whenever any transform changes parent or leaves its parent; lets callers cache what
  // depends on the hierarchy (which body a collider belongs to).
  static uint64_t HierarchyEpoch() { return hierarchyEpoch; }

  // While one is open, a world pose checked once is taken as it stands: for engine passes that
  // read many poses under shared parents (a physics sync) while no other code runs. Writes
  // through this class's own calls start the checks afresh; nothing may write the public fields
  // while one is open. Nested scopes join the open one.
  class SteadyScope {
  public:
    SteadyScope() : opened(!steady) {
      if (opened) {
        steady = true;
        ++checkPass;
      }
    }
    ~SteadyScope() {
      if (opened) steady = false;
    }
    SteadyScope(const SteadyScope&) = delete;
    SteadyScope& operator=(const SteadyScope&) = delete;

  private:
    bool opened;
  };

private:
  friend class GameObject;
  friend class Scene;
  Transform* parentTransform = nullptr;
  std::vector<Transform*> children;
  static inline uint64_t hierarchyEpoch = 1;
  static inline bool steady = false;
  static inline uint64_t checkPass = 1;
  static void Moved() { ++checkPass; }

  // The world pose, kept while this transform's local values (compared bit for bit, since the
  // fields are public and written directly) and its parent's pose stay as they were. Computed
  // by the same expressions as without a cache, so results do not change.
  struct WorldPose {
    Vector3 seenPosition{0, 0, 0};
    Quaternion seenRotation{1, 0, 0, 0};
    Vector3 seenScale{1, 1, 1};
    const Transform* seenParent = nullptr;
    uint64_t seenParentVersion = 0;
    uint64_t version = 0;  // 0: never computed; unique among all transforms otherwise
    Matrix4x4 localToWorld{1};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 lossyScale{1, 1, 1};
    uint64_t checkedIn = 0;  // the steady pass that last checked it
    uint64_t inverseOf = 0;  // the version worldToLocal was taken from
    Matrix4x4 worldToLocal{1};
  };
  mutable WorldPose world;
  static inline uint64_t nextWorldVersion = 1;
  const WorldPose& World() const;
};

}  // namespace Engine
