#pragma once
// The Android vibrator service reached through the engine's Java bridge: the effect interface
// (android.os.VibrationEffect) from API level 26, the old vibrate calls below it. The Java
// handles are taken on first use and kept for the life of the process.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/services/android/AndroidBridge.h"

// A component in name only: everything it uses is static.
class AndroidVibrationManager : public Engine::Component {
public:
  static void CreateOneShot(int64_t milliseconds);
  static void CreateOneShot(int64_t milliseconds, int32_t amplitude);
  static void CreateWaveform(const std::vector<int64_t>& timings, int32_t repeat);
  static void CreateWaveform(const std::vector<int64_t>& timings, const std::vector<int32_t>& amplitudes,
                             int32_t repeat);
  static bool HasVibrator();
  static bool HasAmplituideControl();
  static void Cancel();
  static bool IsSupport() { return true; }

  // Takes the Java handles afresh and forgets the cached answers, as a new process would
  // (tests switching the simulated device's API level).
  static void StaticSetup();

private:
  static Engine::AndroidJavaClass GetVibrationEffectClass();
  static int32_t GetDefaultAmplitude();
  static void CreateVibrationEffect(const std::string& function, const Engine::AndroidBridge::Args& args);
  static void OldVibrate(int64_t milliseconds);
  static void OldVibrate(const std::vector<int64_t>& pattern, int32_t repeat);
  static int32_t getSDKInt();
  static void EnsureSetup();

  struct State {
    bool ready = false;
    std::optional<Engine::AndroidJavaClass> playerClass;
    Engine::AndroidJavaObject currentActivity;
    Engine::AndroidJavaObject vibrator;
    std::optional<Engine::AndroidJavaClass> vibrationEffectClass;
    std::optional<int32_t> defaultAmplitude;
    std::optional<bool> _hasVibrator;
    std::optional<bool> _hasAmplitudeControl;
    std::optional<int32_t> _sdkInt;
    // Argument lists kept between pulses: a pulse per burst must not allocate.
    Engine::AndroidBridge::Args effectArgs, vibrateArgs;
  };
  static State& S();
};
