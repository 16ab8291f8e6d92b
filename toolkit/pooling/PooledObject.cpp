#include "toolkit/pooling/PooledObject.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "toolkit/pooling/PooledObjectListener.h"

namespace Kesto::Toolkit::Pooling {

template <class F>
void PooledObject::NotifyListeners(F&& call) {
  // A listener may release or destroy others while we go through them: hold them weakly.
  std::vector<std::pair<Engine::Ref<Engine::Component>, PooledObjectListener*>> listeners;
  for (PooledObjectListener* l : gameObject()->GetComponentsInChildren<PooledObjectListener>(false))
    listeners.emplace_back(dynamic_cast<Engine::Component*>(l), l);
  for (auto& [component, listener] : listeners)
    if (component) call(listener);
}

void PooledObject::Use() {
  used = true;
  NotifyListeners([](PooledObjectListener* l) { l->OnReset(); });
}

void PooledObject::Release() {
  used = false;
  NotifyListeners([](PooledObjectListener* l) { l->OnRelease(); });
}

void PooledObject::OnDestroy() {
  // The pools clear poolId before destroying their copies; anything else is a misuse.
  if (poolId != -1)
    Engine::Log::Warning("Pooled object " + gameObject()->name +
                             "destroyed whereas not ready. You should not destroy a pooled , but "
                             "use the PoolsManager",
                         gameObject());
}

VERMELO_COMPONENT(Kesto::Toolkit::Pooling::PooledObject, "PooledObject");

}  // namespace Kesto::Toolkit::Pooling
