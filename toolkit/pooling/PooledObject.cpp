#include "toolkit/pooling/PooledObject.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "toolkit/pooling/PooledObjectListener.h"

namespace Kesto::Toolkit::Pooling {

namespace {
// One list shared by every pooled object and kept between calls, so handing out and taking
// back a warm copy allocates nothing. A listener may hand out or release another copy while
// we go through ours: each call works on its own stretch at the end and cuts it off after.
std::vector<std::pair<Engine::Ref<Engine::Component>, PooledObjectListener*>>& ListenerScratch() {
  static std::vector<std::pair<Engine::Ref<Engine::Component>, PooledObjectListener*>> scratch;
  return scratch;
}
}  // namespace

template <class F>
void PooledObject::NotifyListeners(F&& call) {
  // A listener may release or destroy others while we go through them: hold them weakly.
  auto& listeners = ListenerScratch();
  const size_t begin = listeners.size();
  struct Trim {
    std::vector<std::pair<Engine::Ref<Engine::Component>, PooledObjectListener*>>& list;
    size_t size;
    ~Trim() { list.resize(size); }
  } trim{listeners, begin};
  // The default child search, walked in place.
  gameObject()->VisitHierarchy(false, [&](const Engine::GameObject* go) {
    for (auto& c : go->Components())
      if (auto* l = dynamic_cast<PooledObjectListener*>(c.get())) listeners.emplace_back(c.get(), l);
    return true;
  });
  const size_t end = listeners.size();
  for (size_t i = begin; i < end; ++i)
    if (listeners[i].first) call(listeners[i].second);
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
