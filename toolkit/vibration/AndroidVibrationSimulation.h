#pragma once
// The rest of Android's vibration API for the engine's simulated device: the effect factory
// android.os.VibrationEffect (with DEFAULT_AMPLITUDE) and android.os.Build$VERSION (SDK_INT),
// added to the bridge only when it lacks them. Every call on the effect factory is recorded
// with its class, method and arguments, and Calls() interleaves them with what the bridge's
// vibrator recorded, so a test reads in order everything that reached the vibrator.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/android/AndroidBridge.h"

namespace Kesto::Toolkit::Vibration {

class AndroidVibrationSimulation {
public:
  AndroidVibrationSimulation() = delete;

  static constexpr const char* VibrationEffectClass = "android.os.VibrationEffect";
  static constexpr const char* BuildVersionClass = "android.os.Build$VERSION";
  static constexpr const char* VibratorClass = "android.os.Vibrator";
  // A current phone unless a test says otherwise.
  static constexpr int32_t DefaultSdkInt = 34;
  static constexpr int32_t DefaultAmplitude = -1;

  struct JavaCall {
    std::string className;
    std::string method;
    Engine::AndroidBridge::Args args;
    Engine::AndroidJavaObject result;  // the effect made, for the factory's calls
  };

  // Adds the missing classes; safe to call again.
  static void Install();
  // The simulated device's API level (read once by whoever caches it).
  static void SetSdkInt(int32_t sdkInt);
  static int32_t SdkInt();

  // Effect factory calls and vibrator calls, in the order they were made (the latest ones: both
  // logs keep the bridge's kVibratorLogSize at most).
  static std::vector<JavaCall> Calls();
  // Only the calls on the vibrator, in order.
  static std::vector<JavaCall> VibratorCalls();
  // The factory call that made `effect`, or null when it did not come from the factory.
  static const JavaCall* EffectCreation(const Engine::AndroidJavaObject& effect);

  // Default API level and nothing recorded, here and in the bridge.
  static void Reset();
};

}  // namespace Kesto::Toolkit::Vibration
