/*
 * Turns pulse, waveform and cancel requests into Java calls on the Android vibrator service.
 * Public calls pass through EnsureSetup, directly or by way of getSDKInt, so the handles in the
 * one shared State are filled before use. The API level then picks the route: from 26 an effect
 * object is built and handed to the vibrator, below that the duration or pattern goes to it
 * directly. Answers about the device are asked once and kept until StaticSetup runs again.
 */
#include "core/AndroidVibrationManager.h"

#include "engine/scene/ComponentRegistry.h"
#include "toolkit/vibration/AndroidVibrationSimulation.h"
#include "toolkit/vibration/VibrationManager.h"

VERMELO_COMPONENT(AndroidVibrationManager, "AndroidVibrationManager");

namespace {

using Kesto::Toolkit::Vibration::AndroidVibrationSimulation;

constexpr int32_t kEffectApiLevel = 26;  // VibrationEffect exists from Android 8.0

// Pulses asked of the toolkit come here.
[[maybe_unused]] const bool installed = [] {
  // Set during static initialisation, so the toolkit can pulse without a component being created;
  // no Java handle is taken until the first pulse.
  Kesto::Toolkit::Vibration::VibrationManager::androidOneShot = [](int64_t ms, int32_t amplitude) {
    AndroidVibrationManager::CreateOneShot(ms, amplitude);
  };
  return true;
}();

}  // namespace

AndroidVibrationManager::State& AndroidVibrationManager::S() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialisation.
  static State s;
  return s;
}

void AndroidVibrationManager::StaticSetup() {
  // The desktop bridge simulates only part of Android; complete it where it falls short.
  AndroidVibrationSimulation::Install();
  State& s = S();
  // Clearing the whole state also drops the cached API level and capability answers, which might
  // not hold for the handles taken next.
  s = State{};
  s.playerClass.emplace(Engine::AndroidBridge::PlayerClass);
  s.currentActivity = s.playerClass->GetStatic<Engine::AndroidJavaObject>("currentActivity");
  s.vibrator = s.currentActivity.Call<Engine::AndroidJavaObject>("getSystemService", "vibrator");
  // Set last: if a bridge call above throws, ready stays false and the next EnsureSetup starts
  // over.
  s.ready = true;
}

void AndroidVibrationManager::EnsureSetup() {
  if (!S().ready) StaticSetup();
}

int32_t AndroidVibrationManager::getSDKInt() {
  EnsureSetup();
  State& s = S();
  // An empty optional means not asked yet, which keeps a cached false or 0 distinct from no
  // answer.
  if (!s._sdkInt) {
    // A scoped handle: released as soon as the value is read.
    Engine::AndroidJavaClass version("android.os.Build$VERSION");
    s._sdkInt = version.GetStatic<int32_t>("SDK_INT");
  }
  return *s._sdkInt;
}

Engine::AndroidJavaClass AndroidVibrationManager::GetVibrationEffectClass() {
  EnsureSetup();
  State& s = S();
  if (!s.vibrationEffectClass) s.vibrationEffectClass.emplace("android.os.VibrationEffect");
  return *s.vibrationEffectClass;
}

int32_t AndroidVibrationManager::GetDefaultAmplitude() {
  State& s = S();
  if (!s.defaultAmplitude) s.defaultAmplitude = GetVibrationEffectClass().GetStatic<int32_t>("DEFAULT_AMPLITUDE");
  return *s.defaultAmplitude;
}

void AndroidVibrationManager::CreateVibrationEffect(const std::string& function,
                                                    const Engine::AndroidBridge::Args& args) {
  static const std::string kVibrate = "vibrate";
  const Engine::AndroidJavaClass effectClass = GetVibrationEffectClass();  // a name and no instance: copies for free
  State& s = S();
  // The argument list is separate from effectArgs because args may refer to that one, and it is
  // still being read while this slot is assigned.
  s.vibrateArgs.resize(1);
  s.vibrateArgs[0].value = Engine::AndroidBridge::CallStaticMethod(effectClass.GetClassName(), function, args)
                               .As<Engine::AndroidJavaObject>(effectClass.GetClassName(), function);
  Engine::AndroidBridge::CallMethod(s.vibrator, kVibrate, s.vibrateArgs);
}

void AndroidVibrationManager::OldVibrate(int64_t milliseconds) {
  static const std::string kVibrate = "vibrate";
  EnsureSetup();
  State& s = S();
  s.vibrateArgs.resize(1);
  // Kept as a 64-bit value to match the Java long that vibrate takes; the slot may have held an
  // effect object before.
  s.vibrateArgs[0].value = milliseconds;
  Engine::AndroidBridge::CallMethod(s.vibrator, kVibrate, s.vibrateArgs);
}

void AndroidVibrationManager::OldVibrate(const std::vector<int64_t>& pattern, int32_t repeat) {
  EnsureSetup();
  S().vibrator.Call("vibrate", pattern, repeat);
}

void AndroidVibrationManager::CreateOneShot(int64_t milliseconds) {
  // The level is tested before the default amplitude is fetched, since that constant lives on a
  // class older devices lack.
  if (getSDKInt() < kEffectApiLevel)
    OldVibrate(milliseconds);
  else
    CreateOneShot(milliseconds, GetDefaultAmplitude());
}

void AndroidVibrationManager::CreateOneShot(int64_t milliseconds, int32_t amplitude) {
  // At level 25, for example, a request for 40 ms at amplitude 200 becomes a plain 40 ms vibrate.
  if (getSDKInt() < kEffectApiLevel) {
    OldVibrate(milliseconds);  // no amplitude before the effect interface
    return;
  }
  static const std::string kCreateOneShot = "createOneShot";
  State& s = S();
  s.effectArgs.resize(2);
  s.effectArgs[0].value = milliseconds;  // Java long
  s.effectArgs[1].value = amplitude;     // Java int
  CreateVibrationEffect(kCreateOneShot, s.effectArgs);
}

void AndroidVibrationManager::CreateWaveform(const std::vector<int64_t>& timings, int32_t repeat) {
  if (getSDKInt() < kEffectApiLevel) {
    OldVibrate(timings, repeat);
    return;
  }
  CreateVibrationEffect("createWaveform", {Engine::JavaValue::From(timings), Engine::JavaValue::From(repeat)});
}

void AndroidVibrationManager::CreateWaveform(const std::vector<int64_t>& timings,
                                             const std::vector<int32_t>& amplitudes, int32_t repeat) {
  if (getSDKInt() < kEffectApiLevel) {
    OldVibrate(timings, repeat);
    return;
  }
  CreateVibrationEffect("createWaveform", {Engine::JavaValue::From(timings), Engine::JavaValue::From(amplitudes),
                                           Engine::JavaValue::From(repeat)});
}

bool AndroidVibrationManager::HasVibrator() {
  EnsureSetup();
  State& s = S();
  if (!s._hasVibrator) s._hasVibrator = s.vibrator.Call<bool>("hasVibrator");
  return *s._hasVibrator;
}

bool AndroidVibrationManager::HasAmplituideControl() {
  EnsureSetup();
  State& s = S();
  // Below level 26 the answer is false without a Java call, as the vibrator has no such method
  // there.
  if (!s._hasAmplitudeControl)
    s._hasAmplitudeControl = getSDKInt() < kEffectApiLevel ? false : s.vibrator.Call<bool>("hasAmplitudeControl");
  return *s._hasAmplitudeControl;
}

void AndroidVibrationManager::Cancel() {
  EnsureSetup();
  S().vibrator.Call("cancel");
}
