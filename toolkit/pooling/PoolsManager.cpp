#include "toolkit/pooling/PoolsManager.h"

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Transform.h"

namespace Kesto::Toolkit::Pooling {

using Engine::GameObject;
using Engine::Transform;

namespace {
// Puts the template's active flag back even when the copy throws (a component that cannot be
// copied), so a failed copy never leaves the template switched.
struct ActiveFlagRestore {
  GameObject* go;
  bool value;
  bool armed;
  ~ActiveFlagRestore() {
    if (armed) go->SetActive(value);
  }
};
}  // namespace

void PoolsManager::InitInstance() {
  pools.clear();
  for (auto& preload : preloadTemplates) {
    PooledObject* templ = preload.template_.get();
    if (!templ) {
      // One bad entry must not stop the others from preloading.
      Engine::Log::Warning("A preload template of the PoolsManager is empty", gameObject());
      continue;
    }
    GrowPool(*GetPoolFromTemplate(templ), templ, preload.preloadCount);
  }
}

void PoolsManager::OnDestroy() { Clear(); }

PoolsManager::Pool* PoolsManager::GetPoolId(int32_t id) {
  auto it = pools.find(id);
  return it == pools.end() ? nullptr : &it->second;
}

int32_t PoolsManager::GetTemplatePoolId(const PooledObject* template_) const {
  return template_->gameObject()->GetInstanceID();
}

PoolsManager::Pool* PoolsManager::GetPoolFromTemplate(PooledObject* template_) {
  int32_t id = GetTemplatePoolId(template_);
  auto it = pools.find(id);
  if (it != pools.end()) return &it->second;
  Pool& pool = pools[id];
  pool.id = id;
  pool.template_ = template_;
  return &pool;
}

void PoolsManager::GrowPool(Pool& pool, PooledObject* template_, int num) {
  for (int i = 0; i < num; ++i) {
    PooledObject* copy = InstantiateObjectForPool(pool, template_, poolsContainer.get(), false);
    if (!copy) return;
    ReleaseObject(copy);
  }
}

PooledObject* PoolsManager::InstantiateObjectForPool(Pool& pool, PooledObject* template_,
                                                     Transform* parent, bool startActive) {
  GameObject* source = template_->gameObject();
  // The copy is born in the wanted state, so its creation calls run only if it starts active.
  ActiveFlagRestore restore{source, source->activeSelf(), source->activeSelf() != startActive};
  if (restore.armed) source->SetActive(startActive);
  GameObject* go = Engine::Instantiate(source, parent, false);
  if (!go) return nullptr;
  PooledObject* copy = go->GetComponent<PooledObject>();
  if (!copy) return nullptr;
  copy->AddToPool(pool.id);
  go->name = source->name + "_" + std::to_string(pool.totalObjectsCount);
  pool.totalObjectsCount++;
  // Room for every copy at once, so later takes from the free list never grow the vector.
  if (pool.usedObjets.capacity() < size_t(pool.totalObjectsCount))
    pool.usedObjets.reserve(std::max(size_t(pool.totalObjectsCount), 2 * pool.usedObjets.capacity()));
  MarkUsed(pool, copy);
  return copy;
}

void PoolsManager::MarkUsed(Pool& pool, PooledObject* copy) {
  const int32_t id = copy->GetInstanceID();
  auto it = std::lower_bound(pool.usedObjets.begin(), pool.usedObjets.end(), id,
                             [](const auto& entry, int32_t key) { return entry.first < key; });
  if (it != pool.usedObjets.end() && it->first == id)
    it->second = copy;
  else
    pool.usedObjets.emplace(it, id, copy);
}

void PoolsManager::MarkFree(Pool& pool, int32_t instanceId) {
  auto it = std::lower_bound(pool.usedObjets.begin(), pool.usedObjets.end(), instanceId,
                             [](const auto& entry, int32_t key) { return entry.first < key; });
  if (it != pool.usedObjets.end() && it->first == instanceId) pool.usedObjets.erase(it);
}

PooledObject* PoolsManager::GetObjectFromTemplate(PooledObject* template_, Transform* parent,
                                                  Engine::Vector3 position,
                                                  Engine::Quaternion rotation, bool startActive) {
  Pool& pool = *GetPoolFromTemplate(template_);
  // A free copy destroyed by something else cannot be handed out again.
  while (!pool.freeObjects.empty() &&
         (!pool.freeObjects.front() || pool.freeObjects.front()->IsDestroyed()))
    pool.freeObjects.pop_front();

  PooledObject* copy = nullptr;
  if (!pool.freeObjects.empty()) {
    copy = pool.freeObjects.front().get();
    pool.freeObjects.pop_front();
    MarkUsed(pool, copy);
    copy->transform()->SetParent(parent, false);
  } else {
    copy = InstantiateObjectForPool(pool, template_, parent, startActive);
    if (!copy) return nullptr;
  }
  copy->transform()->SetLocalPositionAndRotation(position, rotation);
  copy->gameObject()->SetActive(startActive);
  copy->Use();
  return copy;
}

void PoolsManager::ReleaseObject(PooledObject* pooledObject) {
  if (!pooledObject) return;
  if (!pooledObject->Used()) {
    Engine::Log::Warning("Releasing a non used object", pooledObject->gameObject());
    return;
  }
  Pool* pool = GetPoolId(pooledObject->PoolId());
  if (!pool) {
    Engine::Log::Warning("Releasing used object but no pool found", pooledObject->gameObject());
    return;
  }
  MarkFree(*pool, pooledObject->GetInstanceID());
  pool->freeObjects.emplace_back(pooledObject);
  pooledObject->gameObject()->SetActive(false);
  pooledObject->transform()->SetParent(poolsContainer.get(), false);
  pooledObject->Release();
}

void PoolsManager::ReleaseObject(GameObject* go) {
  if (!go) return;
  PooledObject* pooled = go->GetComponent<PooledObject>();
  PoolsManager* manager = Instance();
  if (pooled && !pooled->IsDestroyed() && manager && pooled->PoolId() != -1) {
    manager->ReleaseObject(pooled);
    return;
  }
  // Pooled copies inside an object that goes (effects playing on a released level) go back
  // to their pools rather than die with it.
  if (manager && Engine::Application::isPlaying()) {
    std::vector<Engine::Ref<PooledObject>> inner;
    for (PooledObject* p : go->GetComponentsInChildren<PooledObject>(true))
      if (p != pooled && p->PoolId() != -1 && p->Used()) inner.emplace_back(p);
    for (auto& p : inner)
      if (p) manager->ReleaseObject(p.get());
  }
  if (Engine::Application::isPlaying())
    Engine::Destroy(go);
  else
    Engine::DestroyImmediate(go);
}

void PoolsManager::ReleasePooledObject(PooledObject* pooledObject) {
  if (!pooledObject) return;
  PoolsManager* manager = Instance();
  if (!manager || pooledObject->PoolId() == -1) {
    Engine::Destroy(pooledObject->gameObject());
    return;
  }
  manager->ReleaseObject(pooledObject);
}

void PoolsManager::ReleaseAllPooledChildren(Transform* parent) {
  if (!parent) return;
  // Releasing moves copies out of the tree: take the list first, and hold it weakly.
  std::vector<Engine::Ref<PooledObject>> found;
  for (PooledObject* p : parent->gameObject()->GetComponentsInChildren<PooledObject>(true))
    found.emplace_back(p);
  for (auto& p : found)
    if (p && p->Used()) ReleasePooledObject(p.get());
}

Engine::Routine PoolsManager::DelayReleaseObject(GameObject* go, float delay) {
  // The reference is taken now, not when the routine first runs.
  return DelayReleaseRoutine(Engine::Ref<GameObject>(go), delay);
}

Engine::Routine PoolsManager::DelayReleaseRoutine(Engine::Ref<GameObject> go, float delay) {
  co_await Engine::WaitForSeconds{delay};
  ReleaseObject(go.get());
  co_await Engine::NextFrame{};
}

void PoolsManager::Clear() {
  // poolId goes first so that these destructions are not reported as misuse.
  auto destroy = [](PooledObject* copy) {
    if (!copy) return;
    copy->RemoveFromPool();
    Engine::Destroy(copy->gameObject());
  };
  for (auto& [id, pool] : pools) {
    for (size_t i = 0; i < pool.freeObjects.size(); ++i) destroy(pool.freeObjects[i].get());
    for (auto& [instanceId, copy] : pool.usedObjets) destroy(copy.get());
    pool.totalObjectsCount = 0;
    pool.freeObjects.clear();
    pool.usedObjets.clear();
  }
}

void PoolsManager::SaveCurrentToPreloading() {
  preloadTemplates.clear();
  for (auto& [id, pool] : pools) preloadTemplates.push_back({pool.template_, pool.totalObjectsCount});
}

VERMELO_COMPONENT(Kesto::Toolkit::Pooling::PoolsManager, "PoolsManager");

}  // namespace Kesto::Toolkit::Pooling
