/*
 * Answers Java-style calls from an in-memory table of classes, whose methods are C++ functions
 * keyed by name. A call goes from the object handle to CallMethod, CallStaticMethod or
 * GetStaticField, which look up the class, then the member, and throw a Java-named error when
 * either is missing. All state sits in one Device that D() builds on first use and that the
 * methods reach through D() again. Nothing here locks, so calls belong on one thread.
 */
#include "engine/services/android/AndroidBridge.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

constexpr const char* kActivityClass = "android.app.Activity";
constexpr const char* kResolverClass = "android.content.ContentResolver";
constexpr const char* kVibratorClass = "android.os.Vibrator";
// No class of this name is installed below, so it has to be registered before NewObject can make
// an effect for vibrate.
constexpr const char* kVibrationEffectClass = "android.os.VibrationEffect";

// Object handles point at the key strings of `classes`. Map nodes do not move when others are
// added, but erasing an entry would leave its handles dangling.
struct Device {
  std::map<std::string, AndroidBridge::ClassDef> classes;
  std::map<std::string, int32_t> settings;
  // A log of live slots, the first `vibratorCount` in use; the slots keep their storage.
  std::vector<AndroidBridge::VibratorCall> vibratorLog;
  size_t vibratorCount = 0, vibratorDropped = 0;
  uint64_t objectsMade = 0;
  // The simulated system objects keep their identity for the life of the process, like the
  // activity and the system services of a running app.
  AndroidJavaObject activity, resolver, vibrator;
};

Device& D();

// Zeroing the count hides the old log entries without freeing their slots, and `objectsMade` runs
// on so that object numbers stay unique after a reset.
void DefaultSettings(Device& d) {
  d.settings.clear();
  d.settings["accelerometer_rotation"] = 1;
  d.vibratorCount = 0;
  d.vibratorDropped = 0;
}

void RecordVibratorCall(const std::string& method, const AndroidBridge::Args& args) {
  Device& d = D();
  if (d.vibratorLog.empty()) {
    d.vibratorLog.resize(AndroidBridge::kVibratorLogSize);
    for (auto& slot : d.vibratorLog) slot.args.reserve(3);
  }
  // A full log gives up its older half. With 64 entries, the 65th call rotates the oldest 32 to
  // the back, sets the count to 32 and adds 32 to the dropped total, then writes slot 32. Rotating
  // instead of erasing keeps the storage of the slots for reuse.
  if (d.vibratorCount == d.vibratorLog.size()) {
    const size_t drop = d.vibratorLog.size() / 2;
    std::rotate(d.vibratorLog.begin(), d.vibratorLog.begin() + ptrdiff_t(drop), d.vibratorLog.end());
    d.vibratorCount -= drop;
    d.vibratorDropped += drop;
  }
  AndroidBridge::VibratorCall& slot = d.vibratorLog[d.vibratorCount++];
  slot.method = method;
  slot.args = args;
}

JavaValue Void() { return JavaValue{}; }

[[noreturn]] void NoSuchMethod(const std::string& className, const std::string& method) {
  throw std::runtime_error("java.lang.NoSuchMethodError: no method with name='" + method +
                           "' in class " + className);
}

const std::string* StringArg(const AndroidBridge::Args& args, size_t i) {
  return i < args.size() ? std::get_if<std::string>(&args[i].value) : nullptr;
}

// The functions installed here ask D() for the resolver and vibrator when called, because those
// objects do not exist yet at this point; a captured copy would be null.
void InstallSimulatedClasses(Device& d) {
  AndroidBridge::ClassDef resolver;
  d.classes[kResolverClass] = resolver;

  AndroidBridge::ClassDef vibrator;
  // Vibrator calls are only recorded; the questions say yes so callers take their normal path.
  // Each method takes exactly the Java overloads a phone has, so a call with the wrong
  // argument types fails here as it would there:
  //   vibrate(long) vibrate(long[], int) vibrate(VibrationEffect) cancel()
  //   hasVibrator() hasAmplitudeControl()
  vibrator.methods["vibrate"] = [](const AndroidJavaObject&, const AndroidBridge::Args& a) {
    // The match is on the exact stored type: a plain `50` arrives as int32_t and is refused, while
    // `int64_t(50)` is a Java long and passes.
    const bool oneShot = a.size() == 1 && std::holds_alternative<int64_t>(a[0].value);
    const bool pattern = a.size() == 2 && std::holds_alternative<std::vector<int64_t>>(a[0].value) &&
                         std::holds_alternative<int32_t>(a[1].value);
    const auto* effect = a.size() == 1 ? std::get_if<AndroidJavaObject>(&a[0].value) : nullptr;
    // This has to come before the overload check, which would report a null effect as a missing
    // method because its class name is empty.
    if (effect && effect->IsNull()) throw std::runtime_error("java.lang.NullPointerException: effect must not be null");
    if (!oneShot && !pattern && !(effect && effect->GetClassName() == kVibrationEffectClass))
      NoSuchMethod(kVibratorClass, "vibrate");
    static const std::string kVibrate = "vibrate";
    RecordVibratorCall(kVibrate, a);
    return Void();
  };
  for (const char* name : {"cancel", "hasVibrator", "hasAmplitudeControl"}) {
    std::string method = name;
    // The name is captured as a string of its own, so recording gets a ready std::string and the
    // comparison below is by text.
    vibrator.methods[method] = [method](const AndroidJavaObject&, const AndroidBridge::Args& a) {
      if (!a.empty()) NoSuchMethod(kVibratorClass, method);
      RecordVibratorCall(method, a);
      return method == "cancel" ? Void() : JavaValue::From(true);
    };
  }
  d.classes[kVibratorClass] = vibrator;

  AndroidBridge::ClassDef activity;
  activity.methods["getContentResolver"] = [](const AndroidJavaObject&, const AndroidBridge::Args& a) {
    if (!a.empty()) NoSuchMethod(kActivityClass, "getContentResolver");
    return JavaValue::From(D().resolver);
  };
  activity.methods["getSystemService"] = [](const AndroidJavaObject&, const AndroidBridge::Args& a) {
    const std::string* name = StringArg(a, 0);
    // NoSuchMethod never returns, so `name` can be dereferenced after this line. An empty result
    // for an unknown service becomes a null object when the caller asks for an AndroidJavaObject.
    if (!name || a.size() != 1) NoSuchMethod(kActivityClass, "getSystemService");
    // Unknown services are null, as on Android.
    return *name == "vibrator" ? JavaValue::From(D().vibrator) : Void();
  };
  d.classes[kActivityClass] = activity;

  // Left empty here: D() adds `currentActivity` once the activity has been made.
  AndroidBridge::ClassDef player;
  d.classes[AndroidBridge::PlayerClass] = player;

  AndroidBridge::ClassDef settings;
  // getInt(resolver, name) throws when the setting is missing; getInt(resolver, name, default)
  // falls back to the default.
  settings.staticMethods["getInt"] = [](const AndroidBridge::Args& a) {
    const std::string* name = StringArg(a, 1);
    const auto* res = a.empty() ? nullptr : std::get_if<AndroidJavaObject>(&a[0].value);
    const int32_t* fallback = a.size() == 3 ? std::get_if<int32_t>(&a[2].value) : nullptr;
    // Two arguments need no default; three need an int32_t one. Any other count leaves `fallback`
    // null and is refused.
    if (!res || !name || (a.size() != 2 && !fallback)) NoSuchMethod(AndroidBridge::SettingsSystemClass, "getInt");
    if (res->IsNull()) throw std::runtime_error("java.lang.NullPointerException: null content resolver");
    // A stored setting wins over the default: accelerometer_rotation asked with default 0 still
    // gives 1 after a reset.
    auto it = D().settings.find(*name);
    if (it != D().settings.end()) return JavaValue::From(it->second);
    if (fallback) return JavaValue::From(*fallback);
    throw std::runtime_error("android.provider.Settings$SettingNotFoundException: " + *name);
  };
  d.classes[AndroidBridge::SettingsSystemClass] = settings;
}

Device& D() {
  static Device device;
  static bool ready = false;
  if (!ready) {
    ready = true;  // first, so the NewObject calls below may come back here
    // Classes go in before the objects, since NewObject throws for a class that is not in the
    // table.
    InstallSimulatedClasses(device);
    DefaultSettings(device);
    device.activity = AndroidBridge::NewObject(kActivityClass);
    device.resolver = AndroidBridge::NewObject(kResolverClass);
    device.vibrator = AndroidBridge::NewObject(kVibratorClass);
    device.classes[AndroidBridge::PlayerClass].staticFields["currentActivity"] =
        JavaValue::From(device.activity);
  }
  return device;
}

const AndroidBridge::ClassDef& ClassOf(const std::string& className) {
  auto& classes = D().classes;
  auto it = classes.find(className);
  if (it == classes.end()) throw std::runtime_error("java.lang.ClassNotFoundException: " + className);
  return it->second;
}

}  // namespace

// Gives null handles a real empty string to point at, so GetClassName can dereference without a
// check.
const std::string& AndroidJavaObject::NoClass() {
  static const std::string none;
  return none;
}

AndroidJavaClass::AndroidJavaClass(const std::string& name) {
  // Called only for its throw on an unknown class. The handle then points at the table's key, not
  // at `name`, which may be a temporary.
  ClassOf(name);
  className = &D().classes.find(name)->first;
}

bool AndroidBridge::HasClass(const std::string& className) { return D().classes.count(className) > 0; }

void AndroidBridge::RegisterClass(const std::string& className, ClassDef def) {
  // Replaces the whole definition under an existing name, so registering the player class again
  // loses `currentActivity` unless `def` carries it. Existing handles stay valid and see the new
  // methods at their next call. A method must not replace its own class while it runs, as that
  // destroys the function being executed.
  D().classes[className] = std::move(def);
}

AndroidJavaObject AndroidBridge::NewObject(const std::string& className) {
  ClassOf(className);
  Device& d = D();
  AndroidJavaObject o;
  o.className = &d.classes.find(className)->first;
  // Counting up before use makes the first number 1, which keeps 0 for null.
  o.instance = ++d.objectsMade;
  return o;
}

void AndroidBridge::SetSystemSetting(const std::string& name, int32_t value) { D().settings[name] = value; }
void AndroidBridge::RemoveSystemSetting(const std::string& name) { D().settings.erase(name); }

std::span<const AndroidBridge::VibratorCall> AndroidBridge::vibratorCalls() {
  Device& d = D();
  // The span looks straight into the log, so later calls or a Reset can change what it shows; copy
  // entries that must last.
  return {d.vibratorLog.data(), d.vibratorCount};
}

size_t AndroidBridge::vibratorCallsDropped() { return D().vibratorDropped; }

void AndroidBridge::Reset() { DefaultSettings(D()); }

JavaValue AndroidBridge::CallMethod(const AndroidJavaObject& self, const std::string& method,
                                    const Args& args) {
  // Class handles have instance 0 too, so calling an instance method on one ends here, with the
  // class named in the message.
  if (self.IsNull())
    throw std::runtime_error("java.lang.NullPointerException: " + method + " called on " +
                             (self.GetClassName().empty() ? "a null object" : "the class " + self.GetClassName()));
  const ClassDef& def = ClassOf(self.GetClassName());
  auto it = def.methods.find(method);
  if (it == def.methods.end()) NoSuchMethod(self.GetClassName(), method);
  return it->second(self, args);
}

JavaValue AndroidBridge::CallStaticMethod(const std::string& className, const std::string& method,
                                          const Args& args) {
  // An empty name means the static call was made through a null object.
  if (className.empty()) throw std::runtime_error("java.lang.NullPointerException: " + method + " called on null");
  const ClassDef& def = ClassOf(className);
  auto it = def.staticMethods.find(method);
  if (it == def.staticMethods.end()) NoSuchMethod(className, method);
  return it->second(args);
}

JavaValue AndroidBridge::GetStaticField(const std::string& className, const std::string& field) {
  if (className.empty()) throw std::runtime_error("java.lang.NullPointerException: " + field + " read on null");
  const ClassDef& def = ClassOf(className);
  auto it = def.staticFields.find(field);
  if (it == def.staticFields.end())
    throw std::runtime_error("java.lang.NoSuchFieldError: no static field with name='" + field +
                             "' in class " + className);
  return it->second;
}

}  // namespace Engine
