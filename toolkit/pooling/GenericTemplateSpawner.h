#pragma once
// Keeps one copy of a template as a child of its own object. It spawns when it is created and
// whenever its pooled object is reused, and gives the copy back when that object is released.
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/scene/GameObject.h"
#include "toolkit/pooling/PooledObjectListener.h"
#include "toolkit/pooling/PoolsManager.h"

namespace Kesto::Toolkit {

template <class T>
class GenericTemplateSpawner : public Engine::Component, public PooledObjectListener {
public:
  Engine::Ref<T> template_;  // designer-set
  Engine::Ref<T> instance;   // the copy currently spawned, or empty

  void Fields(Engine::Archive& ar) override { ar("template", template_); }

  void OnRelease() override { Clean(); }
  void OnReset() override { Spawn(); }
  virtual void OnSpawned() {}

  void Spawn() {
    if (!template_) return;
    Clean();
    T* copy = Pooling::PoolsManager::InstantiateTemplate<T>(template_.get(), transform());
    instance = copy;
    if (!copy) return;
    Engine::Transform* t = copy->transform();
    t->localPosition = Engine::Vector3(0, 0, 0);
    t->localRotation = Engine::IdentityRotation();
    t->localScale = Engine::Vector3(1, 1, 1);
    t->gameObject()->SetActive(true);
    OnSpawned();
  }

  void Clean() {
    if (T* current = instance.get(); current && current->transform()->parent() == transform()) {
      Pooling::PoolsManager::ReleaseObject(current->transform()->gameObject());
      instance.Reset();
    }
    // Releasing moves children away: go through a copy of the list.
    std::vector<Engine::Ref<Engine::Transform>> children(transform()->Children().begin(),
                                                         transform()->Children().end());
    for (auto& child : children)
      if (child) Pooling::PoolsManager::ReleaseObject(child->gameObject());
  }

protected:
  void Awake() override { Spawn(); }
};

}  // namespace Kesto::Toolkit
