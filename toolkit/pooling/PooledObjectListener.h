#pragma once
// Implemented by components that must tidy up when their pooled object goes back to its pool
// (OnRelease) and reset themselves when it is handed out again (OnReset).

namespace Kesto::Toolkit {

class PooledObjectListener {
public:
  virtual ~PooledObjectListener() = default;
  virtual void OnRelease() = 0;
  virtual void OnReset() = 0;
};

}  // namespace Kesto::Toolkit
