#pragma once
// Lookups of components a behaviour needs from its own object or its hierarchy, caching the
// result in the caller's reference so the search happens once.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace Kesto::Toolkit {

class ComponentsUtils {
public:
  ComponentsUtils() = delete;

  // The T on parent's own object, or null.
  template <class T>
  static T* GetRequiredComponent(const Engine::Component* parent) {
    return parent ? parent->GetComponent<T>() : nullptr;
  }

  // A live cached T is kept without searching; otherwise (never set, or its object destroyed)
  // the reference is refilled from parent's own object. True when it now holds a live T.
  template <class T>
  static bool GetRequiredComponent(const Engine::Component* parent, Engine::Ref<T>& componentToFind) {
    if (componentToFind) return true;
    componentToFind.Reset(GetRequiredComponent<T>(parent));
    return static_cast<bool>(componentToFind);
  }

  // These two search only when the reference was never set: a set reference is kept as it is,
  // even when its object has been destroyed since. The answer is still whether it is live, so
  // a dead reference never passes for a found component.
  template <class T>
  static bool GetRequiredComponentInChildren(const Engine::Component* parent,
                                             Engine::Ref<T>& componentToFind) {
    if (!componentToFind.IsSet() && parent) componentToFind.Reset(parent->GetComponentInChildren<T>());
    return static_cast<bool>(componentToFind);
  }

  template <class T>
  static bool GetRequiredComponentInParent(const Engine::Component* parent,
                                           Engine::Ref<T>& componentToFind) {
    if (!componentToFind.IsSet() && parent) componentToFind.Reset(parent->GetComponentInParent<T>());
    return static_cast<bool>(componentToFind);
  }
};

}  // namespace Kesto::Toolkit
