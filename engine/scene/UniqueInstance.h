#pragma once
// Base of components of which the scene holds one. The first one created becomes Instance();
// a later one logs a warning and stays a plain component. Both run InitInstance().
// Derived classes that override Awake must call UniqueInstance<T>::Awake() first.
#include <typeindex>

#include "engine/base/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

template <class T>
class UniqueInstance : public Component {
public:
  static T* Instance() { return Slot().get(); }
  static bool HasInstance() { return Slot().get() != nullptr; }

protected:
  void Awake() override {
    if (Slot().get()) {
      Log::Warning("There is more than one instance of type " +
                   ComponentRegistry::NameOfType(std::type_index(typeid(T))));
    } else {
      Slot().Reset(static_cast<T*>(this));
    }
    InitInstance();
  }
  virtual void InitInstance() {}

private:
  // A destroyed instance reads as empty, so a later scene can register its own.
  static Ref<T>& Slot() {
    static Ref<T> instance;
    return instance;
  }
};

}  // namespace Engine
