#pragma once
// A behaviour attached to a scene object. The host calls, in this order of life:
//   Awake (creation, when the object is first active in the hierarchy), OnEnable,
//   Start (once, before the first Update), FixedUpdate / Update / LateUpdate while enabled and
//   active, OnDisable, OnDestroy. Plus application pause and focus notifications.
// Designer fields are declared in Fields(); the type is registered by name with
// VERMELO_COMPONENT(Type, "Name") in its .cpp so scene data can create it.
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Archive;
class Collider;

class Component : public Object {
public:
  ~Component() override;
  // How many components have gone, ever: lists of components need sweeping only when it moves.
  static uint64_t Gone() { return gone; }

  GameObject* gameObject() const { return owner; }
  Transform* transform() const;

  bool enabled() const { return enabledFlag; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  // Designer-set fields, read from scene data and copied with templates.
  virtual void Fields(Archive&) {}
  // The registered type name ("" when the type was never registered).
  const std::string& TypeName() const;

  // Routines stop when the object leaves the active hierarchy or is destroyed.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Searches on the owning object (see GameObject for the rules).
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  bool hasAwoken() const { return awoken; }
  bool hasStarted() const { return started; }

protected:
  Component() = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // Reaching these means the class has none of its own: the scene stops calling them.
  virtual void Update() { noPhase |= 2; }
  virtual void FixedUpdate() { noPhase |= 1; }
  virtual void LateUpdate() { noPhase |= 4; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}

private:
  static inline uint64_t gone = 0;
  friend class GameObject;
  friend class Scene;
  GameObject* owner = nullptr;
  bool enabledFlag = true;
  bool awoken = false;
  bool started = false;
  bool enableSent = false;  // OnEnable delivered and OnDisable not yet
  bool destroySent = false;
  unsigned char noPhase = 0;  // bit per frame phase (fixed, update, late) with no call of its own
  long long creationOrder = 0;
};

}  // namespace Engine
