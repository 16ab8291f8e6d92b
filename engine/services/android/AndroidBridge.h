#pragma once
// The host's bridge to Android system classes, shaped like the Java interop of a phone build:
// a class by its Java name, its static fields and methods, and methods on the objects they
// hand out. This tree builds for desktop, where the bridge answers from a small simulated
// device: the player class with its current activity, the system settings, and a vibrator
// that records what it was asked. Bridge errors (an unknown class, method or field, a call on
// null, a missing setting) are thrown as std::runtime_error and reach the caller, as they do
// on a phone; nothing here catches them.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine {

struct JavaValue;

// A reference to a Java object; default-constructed it is Java's null.
class AndroidJavaObject {
public:
  AndroidJavaObject() = default;

  bool IsNull() const { return instance == 0; }
  // The object's Java class ("" for null).
  const std::string& GetClassName() const { return *className; }
  // Same Java object.
  bool operator==(const AndroidJavaObject& o) const { return instance == o.instance; }

  // R is void, bool, int32_t, int64_t, float, double, std::string, AndroidJavaObject,
  // std::vector<int64_t> (a Java long[]) or std::vector<int32_t> (an int[]); a result of
  // another type throws.
  template <class R = void, class... A>
  R Call(const std::string& method, A&&... args) const;
  template <class R = void, class... A>
  R CallStatic(const std::string& method, A&&... args) const;
  template <class R>
  R GetStatic(const std::string& field) const;

protected:
  // Names live in the bridge's class table for the life of the process, so handles copy
  // without allocating.
  static const std::string& NoClass();
  const std::string* className = &NoClass();
  // Which simulated object: numbered when made, never reused; 0 for null and for a class handle.
  uint64_t instance = 0;

private:
  friend class AndroidBridge;
};

// A Java class, for its static members. Throws when the class is unknown.
class AndroidJavaClass : public AndroidJavaObject {
public:
  explicit AndroidJavaClass(const std::string& className);
};

// One argument or result of a bridged call.
struct JavaValue {
  using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               AndroidJavaObject, std::vector<int64_t>, std::vector<int32_t>>;
  Storage value;

  JavaValue() = default;
  template <class T>
  static JavaValue From(T&& v);
  // The value as R, or a runtime_error naming `what` when it holds another type.
  template <class R>
  R As(const std::string& what) const;
  // The same, naming `owner.member` only when it fails (no text is built for a good result).
  template <class R>
  R As(const std::string& owner, const std::string& member) const;
};

class AndroidBridge {
public:
  using Args = std::vector<JavaValue>;
  using StaticMethod = std::function<JavaValue(const Args&)>;
  using Method = std::function<JavaValue(const AndroidJavaObject& self, const Args&)>;
  struct ClassDef {
    std::map<std::string, JavaValue> staticFields;
    std::map<std::string, StaticMethod> staticMethods;
    std::map<std::string, Method> methods;
  };

  // The engine's player class: its static "currentActivity" is the game's activity.
  static constexpr const char* PlayerClass = "com.vermelo.engine.Player";
  static constexpr const char* SettingsSystemClass = "android.provider.Settings$System";

  // The simulated class table. Services that need more of Android add their classes here.
  static bool HasClass(const std::string& className);
  static void RegisterClass(const std::string& className, ClassDef def);
  // A new simulated object of a registered class.
  static AndroidJavaObject NewObject(const std::string& className);

  // The simulated device's system settings (Settings.System); accelerometer_rotation is 1
  // (auto-rotate on) until a test says otherwise.
  static void SetSystemSetting(const std::string& name, int32_t value);
  static void RemoveSystemSetting(const std::string& name);

  // The calls made on the simulated vibrator, in order: the latest ones (up to
  // kVibratorLogSize; older ones are dropped half a log at a time, so a long session does not
  // grow the log and recording a call allocates nothing).
  struct VibratorCall {
    std::string method;
    Args args;
  };
  static constexpr size_t kVibratorLogSize = 64;
  static std::span<const VibratorCall> vibratorCalls();
  // How many calls since the last Reset were dropped from the front of vibratorCalls().
  static size_t vibratorCallsDropped();

  // Default settings and nothing recorded; the class table stays.
  static void Reset();

  // Dispatch used by AndroidJavaObject.
  static JavaValue CallMethod(const AndroidJavaObject& self, const std::string& method,
                              const Args& args);
  static JavaValue CallStaticMethod(const std::string& className, const std::string& method,
                                    const Args& args);
  static JavaValue GetStaticField(const std::string& className, const std::string& field);
};

// ---- templates ----

template <class T>
JavaValue JavaValue::From(T&& v) {
  using D = std::decay_t<T>;
  JavaValue out;
  if constexpr (std::is_same_v<D, JavaValue>) {
    out = v;
  } else if constexpr (std::is_same_v<D, bool>) {
    out.value = v;
  } else if constexpr (std::is_integral_v<D> && sizeof(D) <= 4) {
    out.value = int32_t(v);  // Java int
  } else if constexpr (std::is_integral_v<D>) {
    out.value = int64_t(v);  // Java long
  } else if constexpr (std::is_same_v<D, float>) {
    out.value = v;
  } else if constexpr (std::is_same_v<D, double>) {
    out.value = v;
  } else if constexpr (std::is_convertible_v<T, std::string>) {
    out.value = std::string(std::forward<T>(v));
  } else if constexpr (std::is_base_of_v<AndroidJavaObject, D>) {
    out.value = static_cast<const AndroidJavaObject&>(v);
  } else if constexpr (std::is_same_v<D, std::vector<int64_t>> || std::is_same_v<D, std::vector<int32_t>>) {
    out.value = std::forward<T>(v);
  } else {
    static_assert(sizeof(D) == 0, "no Java type for this argument");
  }
  return out;
}

template <class R>
R JavaValue::As(const std::string& what) const {
  return As<R>(what, std::string());
}

template <class R>
R JavaValue::As(const std::string& owner, const std::string& member) const {
  if constexpr (std::is_void_v<R>) {
    return;
  } else {
    if constexpr (std::is_same_v<R, AndroidJavaObject>)
      if (std::holds_alternative<std::monostate>(value)) return AndroidJavaObject{};
    if (auto p = std::get_if<R>(&value)) return *p;
    throw std::runtime_error("java.lang.ClassCastException: " + owner + (member.empty() ? "" : ".") + member +
                             " did not give the requested type");
  }
}

template <class R, class... A>
R AndroidJavaObject::Call(const std::string& method, A&&... args) const {
  AndroidBridge::Args list{JavaValue::From(std::forward<A>(args))...};
  return AndroidBridge::CallMethod(*this, method, list).template As<R>(*className, method);
}

template <class R, class... A>
R AndroidJavaObject::CallStatic(const std::string& method, A&&... args) const {
  AndroidBridge::Args list{JavaValue::From(std::forward<A>(args))...};
  return AndroidBridge::CallStaticMethod(*className, method, list).template As<R>(*className, method);
}

template <class R>
R AndroidJavaObject::GetStatic(const std::string& field) const {
  return AndroidBridge::GetStaticField(*className, field).template As<R>(*className, field);
}

}  // namespace Engine
