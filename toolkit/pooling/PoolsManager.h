#pragma once
// The one place where the game makes objects from templates during play. A template that
// carries a PooledObject is pooled: released copies are switched off, parked under
// poolsContainer and handed out again, oldest first. Any other template is simply copied, and
// its copies destroyed on release.
#include <cstdint>
#include <map>
#include <utility>
#include <type_traits>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/UniqueInstance.h"
#include "toolkit/pooling/PooledObject.h"

namespace Kesto::Toolkit::Pooling {

class PoolsManager : public Engine::UniqueInstance<PoolsManager> {
public:
  struct PreloadTemplate {
    Engine::Ref<PooledObject> template_;
    int32_t preloadCount = 0;

    void Fields(Engine::Archive& ar) {
      ar("template", template_);
      ar("preloadCount", preloadCount);
    }
  };

  // Designer data. poolsContainer must live as long as the manager; empty parks free copies at
  // the scene root.
  Engine::Ref<Engine::Transform> poolsContainer;
  std::vector<PreloadTemplate> preloadTemplates;

  void Fields(Engine::Archive& ar) override {
    ar("poolsContainer", poolsContainer);
    ar("preloadTemplates", preloadTemplates);
  }

private:
  // First in, first out on a ring that only grows: a deque frees and takes blocks as copies
  // come and go, which would allocate on releases and takes long after warm-up.
  template <class T>
  class FreeQueue {
  public:
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    T& front() { return ring[head]; }
    T& operator[](size_t i) { return ring[(head + i) % ring.size()]; }
    void pop_front() {
      ring[head] = T();
      head = (head + 1) % ring.size();
      --count;
    }
    template <class... A>
    void emplace_back(A&&... args) {
      if (count == ring.size()) Grow();
      ring[(head + count) % ring.size()] = T(std::forward<A>(args)...);
      ++count;
    }
    void clear() {
      for (auto& slot : ring) slot = T();
      head = count = 0;
    }

  private:
    void Grow() {
      std::vector<T> bigger(ring.empty() ? 8 : ring.size() * 2);
      for (size_t i = 0; i < count; ++i) bigger[i] = std::move((*this)[i]);
      ring = std::move(bigger);
      head = 0;
    }
    std::vector<T> ring;
    size_t head = 0, count = 0;
  };

  struct Pool {
    int32_t id = -1;
    Engine::Ref<PooledObject> template_;
    // Taken from the front, appended at the back: the copy released longest ago goes first.
    FreeQueue<Engine::Ref<PooledObject>> freeObjects;
    // Sorted by the copy's instance id, so a copy destroyed behind our back is still found.
    // A sorted vector with room for every copy, not a map: taking a copy must not allocate.
    std::vector<std::pair<int32_t, Engine::Ref<PooledObject>>> usedObjets;
    int32_t totalObjectsCount = 0;
  };

public:
  // ---- static entry points, usable without holding the instance ----

  // T is a component type (or GameObject). Returns T on the new or reused copy, or null.
  template <class T>
  static T* InstantiateTemplate(T* template_, Engine::Transform* parent = nullptr,
                                Engine::Vector3 position = Engine::Vector3(0, 0, 0),
                                Engine::Quaternion rotation = Engine::Quaternion(0, 0, 0, 0),
                                bool startActive = false);
  // Gives back any object: pooled copies go to their pool, anything else is destroyed.
  static void ReleaseObject(Engine::GameObject* go);
  static void ReleasePooledObject(PooledObject* pooledObject);
  // For the caller to run with StartCoroutine.
  static Engine::Routine DelayReleaseObject(Engine::GameObject* go, float delay);
  static void ReleaseAllPooledChildren(Engine::Transform* parent);

  // ---- instance operations ----

  void ReleaseObject(PooledObject* pooledObject);
  Pool* GetPoolId(int32_t id);
  int32_t GetTemplatePoolId(const PooledObject* template_) const;
  Pool* GetPoolFromTemplate(PooledObject* template_);
  PooledObject* GetObjectFromTemplate(PooledObject* template_, Engine::Transform* parent,
                                      Engine::Vector3 position, Engine::Quaternion rotation,
                                      bool startActive = false);
  PooledObject* InstantiateObjectForPool(Pool& pool, PooledObject* template_,
                                         Engine::Transform* parent, bool startActive = false);
  void GrowPool(Pool& pool, PooledObject* template_, int num);
  void Clear();
  // Designer aid: this run's peak copy counts become the next preload.
  void SaveCurrentToPreloading();

protected:
  void InitInstance() override;
  void OnDestroy() override;

private:
  static void MarkUsed(Pool& pool, PooledObject* copy);
  static void MarkFree(Pool& pool, int32_t instanceId);
  static Engine::Routine DelayReleaseRoutine(Engine::Ref<Engine::GameObject> go, float delay);
  template <class T>
  static T* Counterpart(T* original, Engine::GameObject* copy);

  std::map<int32_t, Pool> pools;
};

// The copy's component that stands where `original` stands on the template (the k-th of its
// type), so a template with two components of one type maps each to its own.
template <class T>
T* PoolsManager::Counterpart(T* original, Engine::GameObject* copy) {
  if constexpr (std::is_same_v<T, Engine::GameObject>) {
    (void)original;
    return copy;
  } else {
    // Counted in place rather than through GetComponents: a take from a warm pool must not
    // allocate.
    size_t k = 0;
    bool found = false;
    for (auto& c : original->gameObject()->Components()) {
      T* t = dynamic_cast<T*>(c.get());
      if (!t) continue;
      if (t == original) {
        found = true;
        break;
      }
      ++k;
    }
    if (found)
      for (auto& c : copy->Components())
        if (T* t = dynamic_cast<T*>(c.get()); t && k-- == 0) return t;
    return copy->GetComponent<T>();
  }
}

template <class T>
T* PoolsManager::InstantiateTemplate(T* template_, Engine::Transform* parent,
                                     Engine::Vector3 position, Engine::Quaternion rotation,
                                     bool startActive) {
  if (!template_) {
    Engine::Log::Error("Trying to instantiate an empty template");
    return nullptr;
  }
  Engine::GameObject* source;
  if constexpr (std::is_same_v<T, Engine::GameObject>)
    source = template_;
  else
    source = template_->gameObject();

  if (Engine::Application::isPlaying()) {
    if (auto* pooled = source->GetComponent<PooledObject>()) {
      if (PoolsManager* manager = Instance()) {
        PooledObject* copy =
            manager->GetObjectFromTemplate(pooled, parent, position, rotation, startActive);
        return copy ? Counterpart(template_, copy->gameObject()) : nullptr;
      }
      Engine::Log::Warning(
          "Trying to instantiate a pooled object whereas ther is no PoolsManager in the scene");
    }
  }

  Engine::GameObject* copy = Engine::Instantiate(source, parent, false);
  if (!copy) return nullptr;
  copy->transform()->SetLocalPositionAndRotation(position, rotation);
  copy->SetActive(startActive);
  return Counterpart(template_, copy);
}

}  // namespace Kesto::Toolkit::Pooling
