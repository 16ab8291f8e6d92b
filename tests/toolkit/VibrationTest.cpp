/*
 * Checks how VibrationManager drops, logs and switches off pulses by reading back the calls that
 * reached a simulated Android vibrator. A test sets the engine clock by hand, asks for a pulse,
 * and compares the recorded effects or the captured log lines. The manager and the simulation keep
 * static state, so the fixture resets both before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "toolkit/vibration/AndroidVibrationSimulation.h"
#include "toolkit/vibration/IosTapticManager.h"
#include "toolkit/vibration/VibrationManager.h"

using Kesto::Toolkit::Vibration::AndroidVibrationSimulation;
using Kesto::Toolkit::Vibration::ImpactFeedback;
using Kesto::Toolkit::Vibration::IosTapticManager;
using Kesto::Toolkit::Vibration::NotificationFeedback;
using Kesto::Toolkit::Vibration::VibrationManager;
using Type = VibrationManager::VibrationType;

namespace {

class VibrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    AndroidVibrationSimulation::Reset();
    VibrationManager::Enabled = true;
    VibrationManager::LogEnabled = true;
    // Lies far enough before time 0 that a first pulse at time 0 is already past the delay, one
    // second after this value.
    VibrationManager::lastVibrationFrameTime = -1;
    VibrationManager::lastVibrationType = Type::SMALL;
  }
  void TearDown() override { AndroidVibrationSimulation::Reset(); }

  // The (milliseconds, amplitude) of every one-shot effect handed to the vibrator, in order.
  static std::vector<std::pair<int64_t, int32_t>> OneShots() {
    std::vector<std::pair<int64_t, int32_t>> out;
    for (const auto& c : AndroidVibrationSimulation::VibratorCalls()) {
      if (c.method != "vibrate") continue;
      // The vibrate call carries only an effect object, so the duration and amplitude come from
      // the recorded call that created that object.
      auto effect = c.args.at(0).As<Engine::AndroidJavaObject>("effect");
      const auto* made = AndroidVibrationSimulation::EffectCreation(effect);
      EXPECT_TRUE(made && made->method == "createOneShot");
      // EXPECT_TRUE does not stop the function, so a null result still has to be kept from being
      // dereferenced here.
      if (made) out.emplace_back(made->args.at(0).As<int64_t>("ms"), made->args.at(1).As<int32_t>("amplitude"));
    }
    return out;
  }

  static void At(float time, Type type) {
    // Writing the clock directly instead of running frames lets a test place pulses at chosen
    // moments, such as 0.05 s apart.
    Engine::Time::state().time = time;
    VibrationManager::Vibrate(type);
  }
};

TEST_F(VibrationTest, EqualOrSmallerPulsesWithinTheDelayAreDropped) {
  struct Step {
    float time;
    Type type;
    bool plays;
  };
  // A pulse plays when it is bigger than the last one played or when the delay since that one is
  // over; a gap of 0.06 s is too short and 0.1001 s is enough. In the third case, a window moved
  // by the drop at 2.06 would also swallow the pulse at 2.1001, only 0.04 s later.
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"same size waits for the delay", {{2, Type::SMALL, true}, {2.05f, Type::SMALL, false}, {2.11f, Type::SMALL, true}}},
      {"bigger always plays, smaller waits",
       {{2, Type::SMALL, true}, {2.01f, Type::BIG, true}, {2.05f, Type::MEDIUM, false}, {2.12f, Type::MEDIUM, true}}},
      // Dropped pulses do not move the window.
      {"drops keep the window", {{2, Type::MEDIUM, true}, {2.06f, Type::SMALL, false}, {2.1001f, Type::SMALL, true}}},
      {"first pulse at time zero plays", {{0, Type::SMALL, true}}},
  };
  for (const auto& c : cases) {
    // Clears the recorded calls and the last pulse again, because the cases share one test and
    // OneShots() returns everything since the reset.
    SetUp();
    std::vector<std::pair<int64_t, int32_t>> expected;
    for (const Step& s : c.steps) {
      At(s.time, s.type);
      if (s.plays)
        expected.push_back(s.type == Type::SMALL ? std::pair<int64_t, int32_t>{25, 64}
                           : s.type == Type::MEDIUM ? std::pair<int64_t, int32_t>{100, 128}
                                                    : std::pair<int64_t, int32_t>{300, -1});
    }
    EXPECT_EQ(OneShots(), expected) << c.name;
  }
}

TEST_F(VibrationTest, LogLinesAndTheMasterSwitch) {
  Engine::LogCapture cap;
  At(2, Type::MEDIUM);
  EXPECT_TRUE(cap.Contains("Vibrate MEDIUM", Engine::LogLevel::Info));
  // 0.0625 is 1/16, which a float holds exactly, so the logged delay has no rounding digits and
  // can be compared as text.
  At(2.0625f, Type::SMALL);
  EXPECT_TRUE(cap.Contains("Vibration ignored (lower or equal type SMALL / MEDIUM and delay not done 0.0625) "));

  VibrationManager::Enabled = false;
  cap.Clear();
  At(5, Type::BIG);
  At(6, Type::BIG);
  EXPECT_EQ(cap.Count("Vibration disabled"), 2);
  // The one effect is the MEDIUM pulse at 2; the SMALL one was dropped and both BIG ones came
  // while the manager was disabled.
  EXPECT_EQ(OneShots().size(), 1u) << "nothing more reached the vibrator";
  EXPECT_FLOAT_EQ(VibrationManager::lastVibrationFrameTime, 2) << "a disabled call leaves the window";

  VibrationManager::Enabled = true;
  VibrationManager::LogEnabled = false;
  cap.Clear();
  // With logging off, a played, a dropped and a disabled pulse must all stay silent. Only the one
  // at 7 adds an effect, which makes two in total.
  At(7, Type::BIG);
  At(7.01f, Type::BIG);
  VibrationManager::Enabled = false;
  At(8, Type::SMALL);
  EXPECT_TRUE(cap.Entries().empty());
  EXPECT_EQ(OneShots().size(), 2u);
}

TEST_F(VibrationTest, EveryCallOnTheWayToTheVibratorIsRecordedWithItsClass) {
  At(1, Type::MEDIUM);
  auto calls = AndroidVibrationSimulation::Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].className, "android.os.VibrationEffect");
  EXPECT_EQ(calls[0].method, "createOneShot");
  EXPECT_EQ(calls[0].args.at(0).As<int64_t>("ms"), 100);
  EXPECT_EQ(calls[0].args.at(1).As<int32_t>("amplitude"), 128);
  EXPECT_EQ(calls[1].className, "android.os.Vibrator");
  EXPECT_EQ(calls[1].method, "vibrate");
  // Compares object identity: the vibrator must receive the very effect that createOneShot
  // returned, not another with equal values.
  EXPECT_TRUE(calls[1].args.at(0).As<Engine::AndroidJavaObject>("effect") == calls[0].result);
}

TEST_F(VibrationTest, IosHapticsDoNothingInThisBuild) {
  EXPECT_FALSE(IosTapticManager::IsSupport());
  IosTapticManager::Notification(NotificationFeedback::Error);
  IosTapticManager::Impact(ImpactFeedback::Heavy);
  IosTapticManager::Selection();
  EXPECT_TRUE(AndroidVibrationSimulation::Calls().empty());
}

}  // namespace
