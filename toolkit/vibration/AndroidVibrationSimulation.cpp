/*
 * Simulates Android's vibration classes on the Java bridge: it registers the effect factory
 * methods and the SDK_INT field, checks arguments, and throws Java-style errors as runtime_error.
 * Accepted factory calls are stored with the effect they made, which lets EffectCreation trace an
 * effect back to its call. Vibrator calls stay in the bridge's own log, and Calls merges the two
 * logs in order, using a count noted at each factory call. The shared state is one static
 * Simulation.
 */
#include "toolkit/vibration/AndroidVibrationSimulation.h"

#include <algorithm>
#include <stdexcept>

namespace Kesto::Toolkit::Vibration {

namespace {

using Engine::AndroidBridge;
using Engine::JavaValue;

struct Record {
  AndroidVibrationSimulation::JavaCall call;
  size_t vibratorCallsBefore = 0;  // how many vibrator calls the bridge had recorded by then, dropped ones included
};

// The factory's calls, kept like the bridge's vibrator log: the latest ones in slots that keep
// their storage, older ones dropped half a log at a time.
struct Simulation {
  std::vector<Record> records;
  // Only the first count slots hold calls; the rest are spare storage.
  size_t count = 0;
  int32_t sdkInt = AndroidVibrationSimulation::DefaultSdkInt;
};

// Built on first use, so it is ready even when called during another file's static initialisation.
Simulation& Sim() {
  static Simulation s;
  return s;
}

// Java chooses an overload by argument types, so a wrong type or count is reported as a missing
// method, not as an illegal argument.
[[noreturn]] void NoSuchMethod(const std::string& method) {
  throw std::runtime_error("java.lang.NoSuchMethodError: no static method with name='" + method +
                           "' and these arguments in class " +
                           AndroidVibrationSimulation::VibrationEffectClass);
}

[[noreturn]] void IllegalArgument(const std::string& what) {
  throw std::runtime_error("java.lang.IllegalArgumentException: " + what);
}

// Null when the argument is absent or holds another type. Nothing is converted: an int32 where an
// int64 is expected gives null.
template <class T>
const T* Arg(const AndroidBridge::Args& a, size_t i) {
  return i < a.size() ? std::get_if<T>(&a[i].value) : nullptr;
}

// Records the call and hands out a new effect object, as the Java factory does.
JavaValue MakeEffect(const std::string& method, const AndroidBridge::Args& args) {
  static const std::string kEffectClass = AndroidVibrationSimulation::VibrationEffectClass;
  Simulation& sim = Sim();
  if (sim.records.empty()) {
    sim.records.resize(AndroidBridge::kVibratorLogSize);
    for (Record& r : sim.records) {
      r.call.className.reserve(kEffectClass.size());
      // Three is the longest argument list accepted, that of createWaveform with amplitudes.
      r.call.args.reserve(3);
    }
  }
  if (sim.count == sim.records.size()) {
    const size_t drop = sim.records.size() / 2;
    // Moves the newer records to the front and the dropped ones to the back, where their storage
    // is reused. In a log of 8 slots the oldest 4 go and count falls to 4.
    std::rotate(sim.records.begin(), sim.records.begin() + ptrdiff_t(drop), sim.records.end());
    sim.count -= drop;
    // The effects those calls made may now be handed out again.
    for (size_t i = sim.count; i < sim.records.size(); ++i) sim.records[i].call.result = {};
  }
  Engine::AndroidJavaObject effect = AndroidBridge::NewObject(kEffectClass);
  Record& r = sim.records[sim.count++];
  r.call.className = kEffectClass;
  r.call.method = method;
  r.call.args = args;
  r.call.result = effect;
  // Dropped plus held calls make a running total, which stays comparable after the bridge trims
  // its log.
  r.vibratorCallsBefore = AndroidBridge::vibratorCallsDropped() + AndroidBridge::vibratorCalls().size();
  return JavaValue::From(effect);
}

// -1 means no repeat; other values index the timings. Three timings accept -1 to 2, and an empty
// list accepts only -1.
void CheckRepeat(int32_t repeat, size_t timings) {
  if (repeat < -1 || repeat >= int64_t(timings)) IllegalArgument("repeat index out of bounds: " + std::to_string(repeat));
}

void InstallEffectClass() {
  AndroidBridge::ClassDef effect;
  effect.staticFields["DEFAULT_AMPLITUDE"] = JavaValue::From(AndroidVibrationSimulation::DefaultAmplitude);
  // createOneShot(long milliseconds, int amplitude); Android refuses what a vibrator cannot play.
  effect.staticMethods["createOneShot"] = [](const AndroidBridge::Args& a) {
    const int64_t* ms = Arg<int64_t>(a, 0);
    const int32_t* amplitude = Arg<int32_t>(a, 1);
    if (a.size() != 2 || !ms || !amplitude) NoSuchMethod("createOneShot");
    if (*ms <= 0) IllegalArgument("timing must be positive: " + std::to_string(*ms));
    if (*amplitude != AndroidVibrationSimulation::DefaultAmplitude && (*amplitude < 1 || *amplitude > 255))
      IllegalArgument("amplitude must either be DEFAULT_AMPLITUDE, or between 1 and 255 inclusive (amplitude=" +
                      std::to_string(*amplitude) + ")");
    return MakeEffect("createOneShot", a);
  };
  // createWaveform(long[] timings, int repeat) and createWaveform(long[] timings,
  // int[] amplitudes, int repeat); no other argument types are accepted (a long[] of
  // amplitudes finds no method on a phone either).
  effect.staticMethods["createWaveform"] = [](const AndroidBridge::Args& a) {
    const auto* timings = Arg<std::vector<int64_t>>(a, 0);
    if (!timings) NoSuchMethod("createWaveform");
    const std::vector<int32_t>* amplitudes = nullptr;
    // The argument count picks the overload. The repeat index comes last in both, so the final
    // check can read it at a.size() - 1 without a null test.
    if (a.size() == 2) {
      if (!Arg<int32_t>(a, 1)) NoSuchMethod("createWaveform");
    } else if (a.size() == 3) {
      amplitudes = Arg<std::vector<int32_t>>(a, 1);
      if (!amplitudes || !Arg<int32_t>(a, 2)) NoSuchMethod("createWaveform");
    } else {
      NoSuchMethod("createWaveform");
    }
    for (int64_t t : *timings)
      if (t < 0) IllegalArgument("timings must all be >= 0 (timing=" + std::to_string(t) + ")");
    if (amplitudes) {
      if (amplitudes->size() != timings->size())
        IllegalArgument("timing and amplitude arrays must be of equal length");
      // Unlike createOneShot, this accepts 0, which makes a silent step in a waveform.
      for (int32_t v : *amplitudes)
        if (v != AndroidVibrationSimulation::DefaultAmplitude && (v < 0 || v > 255))
          IllegalArgument("amplitudes must all be DEFAULT_AMPLITUDE or between 0 and 255 (amplitude=" +
                          std::to_string(v) + ")");
    }
    CheckRepeat(*Arg<int32_t>(a, a.size() - 1), timings->size());
    return MakeEffect("createWaveform", a);
  };
  AndroidBridge::RegisterClass(AndroidVibrationSimulation::VibrationEffectClass, std::move(effect));
}

void InstallVersionClass() {
  AndroidBridge::ClassDef version;
  // The value is copied at registration, so a later change of sdkInt shows only once the class is
  // registered again.
  version.staticFields["SDK_INT"] = JavaValue::From(Sim().sdkInt);
  AndroidBridge::RegisterClass(AndroidVibrationSimulation::BuildVersionClass, std::move(version));
}

AndroidVibrationSimulation::JavaCall FromBridge(const AndroidBridge::VibratorCall& c) {
  return {AndroidVibrationSimulation::VibratorClass, c.method, c.args, {}};
}

}  // namespace

// Classes already registered are left as they are, so repeated calls do not replace them.
void AndroidVibrationSimulation::Install() {
  if (!AndroidBridge::HasClass(VibrationEffectClass)) InstallEffectClass();
  if (!AndroidBridge::HasClass(BuildVersionClass)) InstallVersionClass();
}

void AndroidVibrationSimulation::SetSdkInt(int32_t sdkInt) {
  Install();
  Sim().sdkInt = sdkInt;
  InstallVersionClass();
}

int32_t AndroidVibrationSimulation::SdkInt() { return Sim().sdkInt; }

std::vector<AndroidVibrationSimulation::JavaCall> AndroidVibrationSimulation::Calls() {
  const auto vibrator = AndroidBridge::vibratorCalls();
  const size_t dropped = AndroidBridge::vibratorCallsDropped();
  std::vector<JavaCall> out;
  size_t next = 0;  // in the bridge's log
  for (size_t i = 0; i < Sim().count; ++i) {
    const Record& r = Sim().records[i];
    // Turns the running total into an index in what the bridge still holds: 10 with 4 dropped
    // gives 6, while 3 with 4 dropped gives 0 because those earlier calls are gone.
    const size_t before = r.vibratorCallsBefore > dropped ? r.vibratorCallsBefore - dropped : 0;
    for (; next < before && next < vibrator.size(); ++next) out.push_back(FromBridge(vibrator[next]));
    out.push_back(r.call);
  }
  // What remains was recorded after the last factory call.
  for (; next < vibrator.size(); ++next) out.push_back(FromBridge(vibrator[next]));
  return out;
}

std::vector<AndroidVibrationSimulation::JavaCall> AndroidVibrationSimulation::VibratorCalls() {
  std::vector<JavaCall> out;
  for (const auto& c : AndroidBridge::vibratorCalls()) out.push_back(FromBridge(c));
  return out;
}

// The result points into the log's reused slots, so a later factory call or Reset can change what
// it shows. An effect whose record was dropped gives null.
const AndroidVibrationSimulation::JavaCall* AndroidVibrationSimulation::EffectCreation(
    const Engine::AndroidJavaObject& effect) {
  if (effect.IsNull()) return nullptr;
  for (size_t i = 0; i < Sim().count; ++i)
    if (Sim().records[i].call.result == effect) return &Sim().records[i].call;
  return nullptr;
}

void AndroidVibrationSimulation::Reset() {
  AndroidBridge::Reset();
  // Releases the effects but keeps the slots and their storage for the next calls.
  for (Record& r : Sim().records) r.call.result = {};
  Sim().count = 0;
  // Comes after the bridge reset because it also installs the classes if they are no longer
  // registered.
  SetSdkInt(DefaultSdkInt);
}

}  // namespace Kesto::Toolkit::Vibration
