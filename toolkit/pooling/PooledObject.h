#pragma once
// Marks the root of a pooled template, and so every copy of it. A copy that no pool has taken
// in (a plain scene object, the template itself) reads PoolId -1 and Used true.
#include <cstdint>

#include "engine/scene/Component.h"

namespace Kesto::Toolkit::Pooling {

class PooledObject : public Engine::Component {
public:
  int32_t PoolId() const { return poolId; }
  bool Used() const { return used; }

  // Handed out: listeners reset themselves.
  void Use();
  // Back in the pool: listeners tidy up.
  void Release();
  void AddToPool(int32_t id) { poolId = id; }
  void RemoveFromPool() { poolId = -1; }

protected:
  void OnDestroy() override;

private:
  // Listeners come from the default child search: the object itself, and its descendants only
  // while they are active in the hierarchy.
  template <class F>
  void NotifyListeners(F&& call);

  int32_t poolId = -1;
  bool used = true;
};

}  // namespace Kesto::Toolkit::Pooling
