#pragma once
// An event with zero to three typed arguments. Listeners run in the order they were added; a
// listener tied to an object is skipped once that object is destroyed. Listeners added while
// the event runs wait for the next raise; listeners removed while it runs are not called.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

using ListenerId = uint64_t;

// A call that designers attach in scene data: a method of a component (or of a scene object)
// invoked by name, with an optional fixed argument.
struct PersistentCall {
  Ref<Object> target;
  std::string method;
  std::string argument;  // JSON text of the fixed argument, empty for none
};

// `eventArgument` is the raised value as JSON text, used when the call has no fixed argument.
void InvokePersistentCall(const PersistentCall& call, const std::string& eventArgument = {});
std::string JsonQuote(const std::string& text);

namespace detail {
inline std::string ArgText() { return {}; }
template <class A>
std::string ArgText(const A& a) {
  if constexpr (std::is_same_v<A, bool>) return a ? "true" : "false";
  else if constexpr (std::is_arithmetic_v<A>) return std::to_string(a);
  else if constexpr (std::is_enum_v<A>) return std::to_string(static_cast<std::underlying_type_t<A>>(a));
  else if constexpr (std::is_convertible_v<A, std::string>) return JsonQuote(std::string(a));
  else return {};
}
template <class A, class B, class... Rest>
std::string ArgText(const A& a, const B&, const Rest&...) { return ArgText(a); }
}  // namespace detail

class EventBase {
public:
  std::vector<PersistentCall> persistentCalls;
};

template <class... Args>
class Event : public EventBase {
public:
  using Fn = std::function<void(Args...)>;

  ListenerId AddListener(Fn fn) { return Add(nullptr, std::move(fn), nullptr, {}); }
  ListenerId AddListener(const Object* owner, Fn fn) { return Add(owner, std::move(fn), nullptr, {}); }

  // Member-function listeners can be removed by naming them again, like the host's delegates.
  template <class C>
  ListenerId AddListener(C* owner, void (C::*method)(Args...)) {
    return Add(owner, [owner, method](Args... a) { (owner->*method)(a...); }, owner,
               KeyOf(method));
  }
  template <class C>
  void RemoveListener(C* owner, void (C::*method)(Args...)) {
    auto key = KeyOf(method);
    for (auto& l : *listeners)
      if (l->alive && l->ownerKey == owner && l->methodKey == key) {
        l->alive = false;
        break;
      }
    Compact();
  }
  void RemoveListener(ListenerId id) {
    for (auto& l : *listeners)
      if (l->id == id) l->alive = false;
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& l : *listeners) l->alive = false;
    listeners->clear();
  }

  size_t GetListenerCount() const {
    size_t n = 0;
    for (auto& l : *listeners)
      if (l->alive) ++n;
    return n + persistentCalls.size();
  }

  void Invoke(Args... args) {
    if (!persistentCalls.empty()) {
      std::string arg = detail::ArgText(args...);
      for (auto& call : persistentCalls) InvokePersistentCall(call, arg);
    }
    auto snapshot = *listeners;  // shared entries: removal during the raise is seen
    for (auto& l : snapshot) {
      if (!l->alive) continue;
      if (l->hasOwner) {
        auto owner = l->owner.lock();
        if (!owner || owner->IsDestroyed()) continue;
      }
      l->fn(args...);
    }
  }

  Event() = default;
  // Copying an event (a record copied by value) copies its data-set calls, not code listeners.
  Event(const Event& o) : EventBase(o) {}
  Event& operator=(const Event& o) {
    persistentCalls = o.persistentCalls;
    return *this;
  }

private:
  struct Listener {
    ListenerId id;
    Fn fn;
    std::weak_ptr<const Object> owner;
    bool hasOwner = false;
    const void* ownerKey = nullptr;
    std::string methodKey;
    bool alive = true;
  };

  template <class M>
  static std::string KeyOf(M method) {
    return std::string(reinterpret_cast<const char*>(&method), sizeof(method));
  }

  ListenerId Add(const Object* owner, Fn fn, const void* ownerKey, std::string methodKey) {
    auto l = std::make_shared<Listener>();
    l->id = NextId();
    l->fn = std::move(fn);
    if (owner) {
      l->owner = owner->weak_from_this();
      l->hasOwner = !l->owner.expired();
    }
    l->ownerKey = ownerKey;
    l->methodKey = std::move(methodKey);
    listeners->push_back(l);
    return l->id;
  }
  void Compact() {
    std::erase_if(*listeners, [](const std::shared_ptr<Listener>& l) { return !l->alive; });
  }
  static ListenerId NextId() {
    static ListenerId next = 1;
    return next++;
  }

  std::shared_ptr<std::vector<std::shared_ptr<Listener>>> listeners =
      std::make_shared<std::vector<std::shared_ptr<Listener>>>();
};

}  // namespace Engine
