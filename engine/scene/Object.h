#pragma once
// Base of everything the host owns and the game refers to: scene objects, components and
// asset records. Each has a unique id for the life of the process; references to an object
// that was destroyed read as empty (Ref).
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Object : public std::enable_shared_from_this<Object> {
public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  int32_t GetInstanceID() const { return instanceId; }
  // True once Destroy was asked for, even before the end of the frame removes it.
  bool IsDestroyed() const { return destroyRequested; }

  // A live object by id, or null (used to keep references to objects outside a copied tree).
  static Object* FindByInstanceID(int32_t id);

protected:
  Object();

private:
  friend class Scene;
  friend class GameObject;
  friend class Component;
  int32_t instanceId;
  bool destroyRequested = false;
};

// A non-owning reference that reads as empty once its object is gone.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) { Reset(other.get()); }

  void Reset(T* object = nullptr) {
    raw = object;
    weak.reset();
    if (object) {
      if (auto shared = static_cast<const Object*>(object)->weak_from_this().lock())
        weak = shared;
      else
        raw = object;  // not shared-owned (e.g. on the stack in a test): plain pointer
      owned = !weak.expired();
    } else {
      owned = false;
    }
  }

  T* get() const {
    if (!raw) return nullptr;
    if (owned && weak.expired()) return nullptr;
    return raw;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  // Whether the reference was ever set, alive or not (some lookups test only that).
  bool IsSet() const { return raw != nullptr; }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* o) const { return get() == o; }

private:
  T* raw = nullptr;
  std::weak_ptr<const Object> weak;
  bool owned = false;
};

}  // namespace Engine
