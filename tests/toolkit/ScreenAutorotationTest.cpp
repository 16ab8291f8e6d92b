/*
 * Tests a component that, on gaining application focus on Android, reads the system's rotation
 * setting and allows or forbids all four screen orientations together. Platform, screen and
 * settings are static state shared by the whole process, so the fixture resets them around each
 * test. Most tests send focus through the scene and then read the result back from Screen.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/services/android/AndroidBridge.h"
#include "engine/time/Time.h"
#include "toolkit/utils/ScreenAutorotation.h"

using Engine::AndroidBridge;
using Engine::Screen;
using Engine::ScreenOrientation;

namespace {

// Reaches the notification directly, to see what it lets through.
class ExposedAutorotation : public Kesto::Toolkit::ScreenAutorotation {
public:
  using ScreenAutorotation::OnApplicationFocus;
};

// The order is portrait, upside down, landscape left, landscape right. A full comparison also
// catches a handler that updates only some of the flags.
std::array<bool, 4> Allowed() {
  return {Screen::autorotateToPortrait(), Screen::autorotateToPortraitUpsideDown(),
          Screen::autorotateToLandscapeLeft(), Screen::autorotateToLandscapeRight()};
}
constexpr std::array<bool, 4> kAll{true, true, true, true};
constexpr std::array<bool, 4> kNone{false, false, false, false};

class ScreenAutorotationTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    Screen::Reset();
    AndroidBridge::Reset();
    // Must be read before the override below, or TearDown would put back Android instead of the
    // earlier platform.
    previousPlatform = Engine::Application::platform();
    Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
    rotation = scene.CreateGameObject("Screen")->AddComponent<ExposedAutorotation>();
    scene.Frame(0.02f);
  }
  // Static state outlives the fixture, so without this the Android override would leak into
  // whichever test runs next.
  void TearDown() override {
    Engine::Application::SetPlatform(previousPlatform);
    Screen::Reset();
    AndroidBridge::Reset();
  }

  Engine::Scene scene;
  // Set from AddComponent in SetUp; the fixture never deletes it.
  ExposedAutorotation* rotation = nullptr;
  Engine::RuntimePlatform previousPlatform{};
};

TEST_F(ScreenAutorotationTest, FocusFollowsTheDeviceSetting) {
  struct Case {
    int32_t setting;
    std::array<bool, 4> allowed;
  };
  // Only exactly 1 means on.
  for (const Case& c : {Case{0, kNone}, Case{1, kAll}, Case{2, kNone}, Case{-1, kNone}, Case{1, kAll}}) {
    SCOPED_TRACE(c.setting);
    // Each round starts from a fixed orientation; otherwise the AutoRotation left by the previous
    // round would satisfy the last check by itself.
    Screen::SetOrientation(ScreenOrientation::Portrait);
    AndroidBridge::SetSystemSetting("accelerometer_rotation", c.setting);
    scene.SendApplicationFocus(true);
    EXPECT_EQ(Allowed(), c.allowed);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::AutoRotation);
  }
}

TEST_F(ScreenAutorotationTest, OnlyGainingFocusOnAndroidCounts) {
  // With 0, a handler that did run would clear every flag, so kAll and Portrait, the values after
  // Screen::Reset, prove that it did nothing.
  AndroidBridge::SetSystemSetting("accelerometer_rotation", 0);
  scene.SendApplicationFocus(false);
  EXPECT_EQ(Allowed(), kAll);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);

  for (auto p : {Engine::RuntimePlatform::LinuxPlayer, Engine::RuntimePlatform::IPhonePlayer}) {
    Engine::Application::SetPlatform(p);
    scene.SendApplicationFocus(true);
    EXPECT_EQ(Allowed(), kAll);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
  }
}

TEST_F(ScreenAutorotationTest, FailingSettingsQueryReachesTheCallerAndChangesNothing) {
  AndroidBridge::RemoveSystemSetting("accelerometer_rotation");
  // The setting was removed, so the query throws. Unchanged flags and orientation mean the handler
  // queries before it writes anything to Screen.
  EXPECT_THROW(rotation->OnApplicationFocus(true), std::runtime_error);
  EXPECT_EQ(Allowed(), kAll);
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}

}  // namespace
