/*
 * Keeps the parent and child links and converts between stored local values and computed world
 * values. World() is the centre: it goes up through the parents, reuses each cached pose whose
 * inputs are unchanged and rebuilds the rest, and the world getters read from it. The world
 * setters go the other way, taking the parent's pose out to get local values. Writers call Moved()
 * first, so that an open SteadyScope checks poses again.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(children.size())) return nullptr;
  return children[size_t(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parentTransform) return 0;
  auto& sib = parentTransform->children;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parentTransform) return;
  auto& sib = parentTransform->children;
  std::erase(sib, this);
  // The range is taken after the removal, so the top index means last: with three siblings, 5 is
  // clamped to 2. SetAsLastSibling relies on this.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (Transform* c : children) {
    if (c->gameObject()->name != first) continue;
    if (slash == std::string::npos) return c;
    // A dead end does not stop the search: for "A/B", when the first A has no B, a later sibling
    // also named A is tried.
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parentTransform)
    if (t == other) return true;
  return false;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parentTransform) t = t->parentTransform;
  return t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parentTransform) return;
  // IsChildOf counts the transform itself, so this also refuses self-parenting; with a loop,
  // World() and root() would never end.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Cannot make '" + gameObject()->name + "' a child of its own descendant");
    return;
  }
  GameObject* go = gameObject();
  bool wasActive = go->activeInHierarchy();
  // Read while the old parent is still linked; after the relinking these calls would answer for
  // the new parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  if (parentTransform) std::erase(parentTransform->children, this);
  Moved();
  parentTransform = newParent;
  ++hierarchyEpoch;
  if (newParent) newParent->children.push_back(this);

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3(1);
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis gives 0 rather
    // than infinity.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                  safeDiv(worldScale.z, ps.z)};
  }
  if (Scene* s = go->scene()) s->OnHierarchyActivationChanged(go, wasActive);
}

namespace {
template <class T>
bool SameBits(const T& a, const T& b) {
  // Bitwise, so a NaN matches itself and does not force a rebuild on every read; 0 and -0 count as
  // different, which costs only a rebuild.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

const Transform::WorldPose& Transform::World() const {
  WorldPose& w = world;
  if (steady && w.checkedIn == checkPass && w.version != 0) return w;
  // Parent first: its version is current only after its own check, and the comparison below
  // depends on that.
  const WorldPose* up = parentTransform ? &parentTransform->World() : nullptr;
  w.checkedIn = steady ? checkPass : 0;
  if (w.version != 0 && w.seenParent == parentTransform && (!up || w.seenParentVersion == up->version) &&
      SameBits(w.seenPosition, localPosition) && SameBits(w.seenRotation, localRotation) &&
      SameBits(w.seenScale, localScale))
    return w;
  const Quaternion r = SanitizeRotation(localRotation);
  const Matrix4x4 local = glm::translate(Matrix4x4(1), localPosition) * glm::mat4_cast(r) *
                          glm::scale(Matrix4x4(1), localScale);
  w.localToWorld = up ? up->localToWorld * local : local;
  w.rotation = up ? up->rotation * r : r;
  w.lossyScale = up ? up->lossyScale * localScale : localScale;
  w.seenPosition = localPosition;
  // The raw field is kept, not the sanitised r, because the next check compares against the raw
  // field.
  w.seenRotation = localRotation;
  w.seenScale = localScale;
  w.seenParent = parentTransform;
  w.seenParentVersion = up ? up->version : 0;
  // A new number makes each child see a changed parent at its next check and rebuild too, down the
  // chain.
  w.version = nextWorldVersion++;
  return w;
}

Matrix4x4 Transform::localToWorldMatrix() const { return World().localToWorld; }

Matrix4x4 Transform::worldToLocalMatrix() const {
  const WorldPose& w = World();
  // Inverted on first demand for each version, so a pose whose inverse is not asked for costs no
  // inversion; versions start at 1, so the initial 0 never matches.
  if (w.inverseOf != w.version) {
    world.worldToLocal = glm::inverse(w.localToWorld);
    world.inverseOf = w.version;
  }
  return w.worldToLocal;
}

Vector3 Transform::position() const {
  if (!parentTransform) return localPosition;
  return Vector3(parentTransform->World().localToWorld * Vector4(localPosition, 1));
}

void Transform::SetPosition(const Vector3& world) {
  Moved();
  localPosition = parentTransform ? Vector3(parentTransform->worldToLocalMatrix() * Vector4(world, 1))
                                  : world;
}

Quaternion Transform::rotation() const {
  if (!parentTransform) return SanitizeRotation(localRotation);
  return World().rotation;
}

void Transform::SetRotation(const Quaternion& world) {
  Moved();
  Quaternion w = SanitizeRotation(world);
  // Undoes the parent's turn: world 120 degrees about y under a parent at 90 leaves local 30.
  localRotation = parentTransform ? glm::inverse(parentTransform->rotation()) * w : w;
}

Vector3 Transform::lossyScale() const {
  if (!parentTransform) return localScale;
  return World().lossyScale;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}

Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::Rotate(const Vector3& e, bool worldSpace) {
  Moved();
  Quaternion q = EulerToQuaternion(e);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    localRotation = SanitizeRotation(localRotation) * q;
}

void Transform::Rotate(const Vector3& axis, float degrees, bool worldSpace) {
  Moved();
  Quaternion q = AngleAxis(degrees, axis);
  if (worldSpace)
    SetRotation(q * rotation());
  else
    localRotation = SanitizeRotation(localRotation) * q;
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  // Too close to give a direction: normalising a zero vector would yield NaN, so the rotation
  // stays.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // glm looks down -z; our forward is +z.
  SetRotation(glm::quatLookAtLH(dir, worldUp));
}

}  // namespace Engine
