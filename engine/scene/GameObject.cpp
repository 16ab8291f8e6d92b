/*
 * Switches scene objects on and off, gives them components and passes destruction on to the scene.
 * Both AddComponent forms go through Attach, which stores the component and then registers it with
 * the owning scene, where it may be woken before the call returns. The free destroy functions find
 * the scene of an object or component and leave the work to it; with no scene they do nothing.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"

namespace Engine {

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transformComponent; t; t = t->parent())
    if (!t->gameObject()->activeFlag) return false;
  return transformComponent != nullptr;
}

void GameObject::SetActive(bool value) {
  if (activeFlag == value) return;
  // Read before the flag changes: under an inactive parent the state is false before and after, so
  // the scene sends no callbacks.
  bool was = activeInHierarchy();
  activeFlag = value;
  if (ownerScene) ownerScene->OnHierarchyActivationChanged(this, was);
}

void GameObject::Attach(std::shared_ptr<Component> c) {
  c->owner = this;
  Component* raw = c.get();
  if (auto t = dynamic_cast<Transform*>(raw)) {
    if (transformComponent) {
      Log::Warning("A scene object has one transform only");
      return;
    }
    transformComponent = t;
  }
  components.push_back(std::move(c));
  if (ownerScene) ownerScene->RegisterComponent(raw);
}

Component* GameObject::AddComponent(const std::string& typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) {
    Log::Error("Unknown component type " + typeName);
    return nullptr;
  }
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

namespace {
Scene* SceneOf(Object* o) {
  if (auto go = dynamic_cast<GameObject*>(o)) return go->scene();
  if (auto c = dynamic_cast<Component*>(o)) return c->gameObject() ? c->gameObject()->scene() : nullptr;
  return nullptr;
}
}  // namespace

void Destroy(Object* object) {
  if (!object) return;
  if (Scene* s = SceneOf(object)) s->Destroy(object);
}

void DestroyImmediate(Object* object) {
  if (!object) return;
  if (Scene* s = SceneOf(object)) s->DestroyImmediate(object);
}

}  // namespace Engine
