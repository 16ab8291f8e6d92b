#pragma once
// A scene object: a name, an active flag, a layer, a transform and components.
// Searches over the hierarchy are depth first, parents before children, siblings in order.
// The default child search always looks at the object itself and at descendants only while
// they are active in the hierarchy; includeInactive looks at everything.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace Engine {

class Scene;

class GameObject : public Object {
public:
  ~GameObject() override;

  Transform* transform() const { return transformComponent; }
  Scene* scene() const { return ownerScene; }

  bool activeSelf() const { return activeFlag; }
  bool activeInHierarchy() const;
  void SetActive(bool value);

  int layer = 0;
  std::string tag;
  // Resource name when this object is the root of a loaded template, else empty.
  const std::string& templateName() const { return templateResourceName; }

  template <class T>
  T* AddComponent() {
    auto c = std::make_shared<T>();
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // By registered type name; null (and an error logged) for an unknown name.
  Component* AddComponent(const std::string& typeName);

  const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components)
      if (auto t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components)
      if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitHierarchy(includeInactive, [&](const GameObject* go) {
      found = go->GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitHierarchy(includeInactive, [&](const GameObject* go) {
      for (auto& c : go->components)
        if (auto t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* GetComponentInParent() const;

  // Walks this object and its descendants in search order; the visitor returns false to stop.
  template <class F>
  void VisitHierarchy(bool includeInactive, F&& visit) const {
    VisitImpl(this, includeInactive, visit, true);
  }

private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class SceneLoader;
  friend class Resources;
  GameObject() = default;

  void Attach(std::shared_ptr<Component> c);
  template <class F>
  static bool VisitImpl(const GameObject* go, bool includeInactive, F& visit, bool isRoot);

  Transform* transformComponent = nullptr;
  Scene* ownerScene = nullptr;
  bool activeFlag = true;
  std::string templateResourceName;
  std::vector<std::shared_ptr<Component>> components;
};

template <class F>
bool GameObject::VisitImpl(const GameObject* go, bool includeInactive, F& visit, bool isRoot) {
  if (!isRoot && !includeInactive && !go->activeInHierarchy()) return true;
  if (!visit(go)) return false;
  for (Transform* child : go->transform()->Children())
    if (!VisitImpl(child->gameObject(), includeInactive, visit, false)) return false;
  return true;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform(); t; t = t->parent())
    if (auto c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T> T* Component::GetComponent() const { return owner->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return owner->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent() const {
  return owner->GetComponentInParent<T>();
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return owner->GetComponentsInChildren<T>(inc);
}

// Deferred destruction: the object goes at the end of the frame; references then read empty.
void Destroy(Object* object);
// At once (outside play, tests, tools).
void DestroyImmediate(Object* object);
// A copy of `original` (a scene object or a template) under `parent`, in the running scene.
// worldPositionStays=false keeps the original's local values under the new parent.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                        bool worldPositionStays = false);

}  // namespace Engine
