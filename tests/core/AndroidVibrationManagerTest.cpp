/*
 * Checks which Java calls the vibration code makes on either side of API level 26, by running it
 * against a simulated phone that logs each call. Device gives every table row or test a fresh
 * start at one API level, the code under test then runs, and Trace turns the log into strings to
 * compare with the expected ones. The phone, the clock and both managers keep their state in
 * statics, so a test has to call Device before it touches any of them. The later tests cover the
 * simulation itself, the answers the manager keeps, failing calls and a log that overflows.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/AndroidVibrationManager.h"
#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "toolkit/vibration/AndroidVibrationSimulation.h"
#include "toolkit/vibration/VibrationManager.h"

using Engine::AndroidJavaObject;
using Kesto::Toolkit::Vibration::AndroidVibrationSimulation;
using Kesto::Toolkit::Vibration::VibrationManager;

namespace {

// The simulated phone at a given API level, as a fresh process would first meet it.
class AndroidVibrationManagerTest : public ::testing::Test {
protected:
  // The manager holds on to what it has read, so resetting the phone alone would leave it with the
  // last test's API level. StaticSetup comes second so that it starts again from the reset phone.
  void TearDown() override {
    AndroidVibrationSimulation::Reset();
    AndroidVibrationManager::StaticSetup();
  }
  static void Device(int32_t sdkInt) {
    Engine::Time::Reset();
    // The order matters: the level is set on an already reset phone, and before StaticSetup, so
    // that nothing the manager takes in can come from the previous device.
    AndroidVibrationSimulation::Reset();
    AndroidVibrationSimulation::SetSdkInt(sdkInt);
    AndroidVibrationManager::StaticSetup();
    // These statics outlive a table row, and the rows pulse one after another with no frame in
    // between, so each row has to begin from the same values.
    VibrationManager::Enabled = true;
    VibrationManager::lastVibrationFrameTime = -1;
    VibrationManager::lastVibrationType = VibrationManager::VibrationType::SMALL;
  }
  // "Class.method(arg, ...)" per call, effects shown as the call that made them.
  static std::vector<std::string> Trace() {
    // Builds one string per logged call, oldest first, so that a mismatch prints as readable
    // calls.
    std::vector<std::string> out;
    for (const auto& c : AndroidVibrationSimulation::Calls()) {
      std::string line = c.className + "." + c.method + "(";
      for (size_t i = 0; i < c.args.size(); ++i) {
        if (i) line += ", ";
        const auto& v = c.args[i].value;
        // The L suffix keeps Java's long and int apart: int64_t 40 prints as "40L" and int32_t -1
        // as "-1". Without it a call with the wrong argument width would compare equal.
        if (auto p = std::get_if<int64_t>(&v)) line += std::to_string(*p) + "L";
        else if (auto p = std::get_if<int32_t>(&v)) line += std::to_string(*p);
        else if (auto p = std::get_if<std::vector<int64_t>>(&v)) {
          line += "long[";
          for (size_t k = 0; k < p->size(); ++k) line += (k ? " " : "") + std::to_string((*p)[k]);
          line += "]";
        } else if (auto p = std::get_if<std::vector<int32_t>>(&v)) {
          line += "int[";
          for (size_t k = 0; k < p->size(); ++k) line += (k ? " " : "") + std::to_string((*p)[k]);
          line += "]";
        } else if (auto p = std::get_if<AndroidJavaObject>(&v)) {
          // An effect is shown by the factory method that made it, such as "effect:createOneShot".
          // An object the simulation has no creation for falls back to its class name.
          auto made = AndroidVibrationSimulation::EffectCreation(*p);
          line += made ? "effect:" + made->method : p->GetClassName();
        } else {
          line += "?";
        }
      }
      out.push_back(line + ")");
    }
    return out;
  }
};

// From API 26 a pulse takes two calls, one to make the effect and one to play it, and carries an
// amplitude, where -1 is Android's default. Below that only the duration is left to tell the types
// apart, 300 ms for BIG against 25 ms for SMALL.
TEST_F(AndroidVibrationManagerTest, PulsesUseTheEffectInterfaceFromApi26AndTheOldCallBelow) {
  struct Case {
    int32_t sdk;
    VibrationManager::VibrationType type;
    std::vector<std::string> trace;
  } cases[] = {
      {25, VibrationManager::VibrationType::BIG, {"android.os.Vibrator.vibrate(300L)"}},
      {25, VibrationManager::VibrationType::SMALL, {"android.os.Vibrator.vibrate(25L)"}},
      {26, VibrationManager::VibrationType::BIG,
       {"android.os.VibrationEffect.createOneShot(300L, -1)", "android.os.Vibrator.vibrate(effect:createOneShot)"}},
      {26, VibrationManager::VibrationType::MEDIUM,
       {"android.os.VibrationEffect.createOneShot(100L, 128)", "android.os.Vibrator.vibrate(effect:createOneShot)"}},
      {34, VibrationManager::VibrationType::SMALL,
       {"android.os.VibrationEffect.createOneShot(25L, 64)", "android.os.Vibrator.vibrate(effect:createOneShot)"}},
  };
  for (const auto& c : cases) {
    Device(c.sdk);
    VibrationManager::Vibrate(c.type);
    EXPECT_EQ(Trace(), c.trace) << "API " << c.sdk << " " << VibrationManager::TypeName(c.type);
  }
}

// The same five calls give five log entries at API 25 but nine at 26, since each of the four
// vibrations first makes an effect and Cancel does not. At 25 the amplitude 10 and the list {0,
// 255, 80} are dropped, while timings and repeat index pass through unchanged.
TEST_F(AndroidVibrationManagerTest, DirectCallsOnBothSidesOfApi26) {
  struct Case {
    int32_t sdk;
    std::vector<std::string> trace;
  } cases[] = {
      {25,
       {"android.os.Vibrator.vibrate(40L)", "android.os.Vibrator.vibrate(50L)",
        "android.os.Vibrator.vibrate(long[0 20 30], 1)", "android.os.Vibrator.vibrate(long[0 20 30], -1)",
        "android.os.Vibrator.cancel()"}},
      {26,
       {"android.os.VibrationEffect.createOneShot(40L, -1)", "android.os.Vibrator.vibrate(effect:createOneShot)",
        "android.os.VibrationEffect.createOneShot(50L, 10)", "android.os.Vibrator.vibrate(effect:createOneShot)",
        "android.os.VibrationEffect.createWaveform(long[0 20 30], 1)",
        "android.os.Vibrator.vibrate(effect:createWaveform)",
        "android.os.VibrationEffect.createWaveform(long[0 20 30], int[0 255 80], -1)",
        "android.os.Vibrator.vibrate(effect:createWaveform)", "android.os.Vibrator.cancel()"}},
  };
  for (const auto& c : cases) {
    Device(c.sdk);
    AndroidVibrationManager::CreateOneShot(40);
    AndroidVibrationManager::CreateOneShot(50, 10);
    AndroidVibrationManager::CreateWaveform({0, 20, 30}, 1);
    AndroidVibrationManager::CreateWaveform({0, 20, 30}, {0, 255, 80}, -1);
    AndroidVibrationManager::Cancel();
    EXPECT_EQ(Trace(), c.trace) << "API " << c.sdk;
  }
  EXPECT_TRUE(AndroidVibrationManager::IsSupport());
}

// Calls the bridge directly, past the manager. The traces in the other tests mean something only
// if the simulation refuses a wrong argument type or value as Java would.
TEST_F(AndroidVibrationManagerTest, TheSimulatedPhoneTakesOnlyTheRealSignatures) {
  using Engine::AndroidBridge;
  using Engine::JavaValue;
  Device(26);
  // The C++ type picks the Java type, which is why the rows spell out int64_t{40} or int32_t{-1}:
  // a bare 40 would go over as an int.
  const auto J = [](auto v) { return JavaValue::From(v); };
  const std::vector<int64_t> timings{0, 20, 30};
  auto effect = AndroidBridge::CallStaticMethod(AndroidVibrationSimulation::VibrationEffectClass, "createOneShot",
                                                {J(int64_t{40}), J(int32_t{-1})})
                    .As<AndroidJavaObject>("effect");
  // Also serves as the wrong argument in one row: it is a valid Java object, but not an effect, so
  // vibrate has to look at the class.
  AndroidJavaObject vibrator = AndroidBridge::NewObject(AndroidVibrationSimulation::VibratorClass);
  struct Case {
    const char* what;
    bool onVibrator;  // else a static call on the effect factory
    std::string method;
    AndroidBridge::Args args;
    bool accepted;
  } cases[] = {
      {"waveform with int[] amplitudes", false, "createWaveform",
       {J(timings), J(std::vector<int32_t>{0, 255, 80}), J(int32_t{-1})}, true},
      {"waveform with long[] amplitudes", false, "createWaveform",
       {J(timings), J(std::vector<int64_t>{0, 255, 80}), J(int32_t{-1})}, false},
      {"waveform with int[] timings", false, "createWaveform", {J(std::vector<int32_t>{0, 20}), J(int32_t{-1})}, false},
      {"waveform with a long repeat", false, "createWaveform", {J(timings), J(int64_t{-1})}, false},
      {"amplitude above 255", false, "createWaveform", {J(timings), J(std::vector<int32_t>{0, 256, 80}), J(int32_t{-1})},
       false},
      {"negative timing", false, "createWaveform", {J(std::vector<int64_t>{0, -5}), J(int32_t{-1})}, false},
      {"one-shot with an int duration", false, "createOneShot", {J(int32_t{40}), J(int32_t{-1})}, false},
      {"vibrate(long)", true, "vibrate", {J(int64_t{40})}, true},
      {"vibrate(effect)", true, "vibrate", {J(effect)}, true},
      {"vibrate(long[], int)", true, "vibrate", {J(timings), J(int32_t{-1})}, true},
      {"vibrate(int)", true, "vibrate", {J(int32_t{40})}, false},
      {"vibrate(long[], long)", true, "vibrate", {J(timings), J(int64_t{-1})}, false},
      {"vibrate(some other object)", true, "vibrate", {J(vibrator)}, false},
      {"vibrate(null effect)", true, "vibrate", {J(AndroidJavaObject{})}, false},
      {"cancel(long)", true, "cancel", {J(int64_t{1})}, false},
      {"hasAmplitudeControl()", true, "hasAmplitudeControl", {}, true},
  };
  for (const Case& c : cases) {
    auto call = [&] {
      if (c.onVibrator)
        AndroidBridge::CallMethod(vibrator, c.method, c.args);
      else
        AndroidBridge::CallStaticMethod(AndroidVibrationSimulation::VibrationEffectClass, c.method, c.args);
    };
    if (c.accepted)
      EXPECT_NO_THROW(call()) << c.what;
    else
      EXPECT_THROW(call(), std::runtime_error) << c.what;
  }
  EXPECT_TRUE(AndroidVibrationManager::HasAmplituideControl());
}

// Two HasVibrator calls leave one log entry because the first answer is kept. The amplitude
// question adds none at API 25, so it is answered without asking the phone.
TEST_F(AndroidVibrationManagerTest, AnswersAreReadOnceAndKept) {
  Device(25);
  EXPECT_TRUE(AndroidVibrationManager::HasVibrator());
  EXPECT_TRUE(AndroidVibrationManager::HasVibrator());
  EXPECT_FALSE(AndroidVibrationManager::HasAmplituideControl()) << "no amplitude before API 26";
  EXPECT_EQ(Trace(), (std::vector<std::string>{"android.os.Vibrator.hasVibrator()"}));

  // The API level is read once: the device changing under a running process is not seen.
  AndroidVibrationSimulation::SetSdkInt(30);
  // The old call shows that the manager still works with level 25. Had it read 30, the log would
  // end with a vibrate that plays an effect.
  AndroidVibrationManager::CreateOneShot(40);
  EXPECT_EQ(Trace().back(), "android.os.Vibrator.vibrate(40L)");
}

TEST_F(AndroidVibrationManagerTest, BridgeErrorsReachTheCaller) {
  Device(26);
  // Android refuses an amplitude outside 1..255 other than the default; nothing catches it.
  EXPECT_THROW(AndroidVibrationManager::CreateOneShot(30, 0), std::runtime_error);
  // Repeat index 2 lies past the end of two timings; only 0, 1 or -1 for no repeat would fit.
  EXPECT_THROW(AndroidVibrationManager::CreateWaveform({10, 20}, 2), std::runtime_error);
  // The exception leaves while the effect is being made, so no vibrate may follow it in the log.
  for (const auto& line : Trace()) EXPECT_EQ(line.find("Vibrator.vibrate"), std::string::npos) << line;
}

// A long session: the simulated phone keeps only its latest calls, and what it keeps still
// pairs each vibrate with the effect made for it.
TEST_F(AndroidVibrationManagerTest, ALongSessionKeepsTheLatestCallsInOrder) {
  Device(34);
  // More than three times the log's size, and not a multiple of it, so old entries are dropped
  // repeatedly and the end falls partway through a round.
  const int pulses = int(Engine::AndroidBridge::kVibratorLogSize) * 3 + 5;
  // The duration doubles as a serial number, which lets the check below tell which pulses were
  // kept.
  for (int i = 1; i <= pulses; ++i) AndroidVibrationManager::CreateOneShot(i, 64);
  const auto vibrator = Engine::AndroidBridge::vibratorCalls();
  EXPECT_LE(vibrator.size(), Engine::AndroidBridge::kVibratorLogSize);
  EXPECT_EQ(Engine::AndroidBridge::vibratorCallsDropped() + vibrator.size(), size_t(pulses));
  const std::vector<std::string> trace = Trace();
  ASSERT_GE(trace.size(), 4u);
  // Each pulse logs a creation and a vibrate, so an odd count would mean that a pair was cut in
  // half.
  ASSERT_EQ(trace.size() % 2, 0u);
  for (size_t i = 0; i < trace.size(); i += 2) {
    // The kept pairs must be the last ones. With 205 pulses and 8 entries there are 4 pairs, so
    // the first is 205 - 4 + 1 = 202 and the last, at i = 6, is 205.
    const int ms = pulses - int(trace.size() / 2) + 1 + int(i / 2);
    EXPECT_EQ(trace[i], "android.os.VibrationEffect.createOneShot(" + std::to_string(ms) + "L, 64)");
    EXPECT_EQ(trace[i + 1], "android.os.Vibrator.vibrate(effect:createOneShot)");
  }
  // The strings name only the method that made an effect, so the object itself is compared here.
  const auto calls = AndroidVibrationSimulation::Calls();
  EXPECT_TRUE(calls.back().args.at(0).As<AndroidJavaObject>("effect") == calls[calls.size() - 2].result)
      << "the last vibrate plays the last effect made";
}

}  // namespace
