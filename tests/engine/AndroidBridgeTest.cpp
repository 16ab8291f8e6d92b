#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/services/android/AndroidBridge.h"

using namespace Engine;

namespace {

class AndroidBridgeTest : public ::testing::Test {
protected:
  void SetUp() override { AndroidBridge::Reset(); }
  void TearDown() override { AndroidBridge::Reset(); }

  // Looks the activity up again on each call, so tests can compare what separate handles return.
  static AndroidJavaObject Activity() {
    return AndroidJavaClass(AndroidBridge::PlayerClass).GetStatic<AndroidJavaObject>("currentActivity");
  }
};

TEST_F(AndroidBridgeTest, SettingsAreReadThroughTheActivitysResolver) {
  auto resolver = Activity().Call<AndroidJavaObject>("getContentResolver");
  ASSERT_FALSE(resolver.IsNull());
  // Two handles fetched separately compare equal, so equality goes by the object they refer to.
  EXPECT_EQ(resolver, Activity().Call<AndroidJavaObject>("getContentResolver"));
  AndroidJavaClass settings(AndroidBridge::SettingsSystemClass);
  EXPECT_EQ(settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation"), 1);

  AndroidBridge::SetSystemSetting("accelerometer_rotation", 0);
  EXPECT_EQ(settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation"), 0);

  AndroidBridge::RemoveSystemSetting("accelerometer_rotation");
  // With a removed setting, the call with a fallback returns it, here 7, and the call without one
  // throws.
  EXPECT_EQ(settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation", 7), 7);
  EXPECT_THROW(settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation"),
               std::runtime_error);

  AndroidBridge::Reset();
  // Reset brings the setting back to 1, and handles taken before it still work.
  EXPECT_EQ(settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation"), 1);
}

TEST_F(AndroidBridgeTest, VibratorRecordsWhatItIsAsked) {
  auto vibrator = Activity().Call<AndroidJavaObject>("getSystemService", "vibrator");
  ASSERT_FALSE(vibrator.IsNull());
  EXPECT_TRUE(vibrator.Call<bool>("hasVibrator"));
  vibrator.Call("vibrate", int64_t{40});
  vibrator.Call("vibrate", std::vector<int64_t>{0, 20, 30}, -1);
  vibrator.Call("cancel");

  const auto& calls = AndroidBridge::vibratorCalls();
  // hasVibrator is recorded too, so the first vibrate is at index 1 and cancel at index 3.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].method, "vibrate");
  EXPECT_EQ(calls[1].args.at(0).As<int64_t>("ms"), 40);
  EXPECT_EQ(calls[2].args.at(0).As<std::vector<int64_t>>("pattern"), (std::vector<int64_t>{0, 20, 30}));
  EXPECT_EQ(calls[2].args.at(1).As<int32_t>("repeat"), -1);
  EXPECT_EQ(calls[3].method, "cancel");

  // An unknown service gives a null object, not an exception.
  EXPECT_TRUE(Activity().Call<AndroidJavaObject>("getSystemService", "no_such_service").IsNull());
  AndroidBridge::Reset();
  EXPECT_TRUE(AndroidBridge::vibratorCalls().empty());
}

TEST_F(AndroidBridgeTest, BridgeErrorsAreThrown) {
  auto resolver = Activity().Call<AndroidJavaObject>("getContentResolver");
  AndroidJavaClass settings(AndroidBridge::SettingsSystemClass);
  // Fails if nothing is thrown or the message lacks the Java error's name. An exception of another
  // type is not caught here and fails the test by itself.
  auto expectThrow = [](auto&& call, const std::string& fragment) {
    try {
      call();
      ADD_FAILURE() << "no error for " << fragment;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
    }
  };
  expectThrow([] { AndroidJavaClass("android.no.Such"); }, "ClassNotFoundException");
  expectThrow([&] { Activity().Call("noSuchMethod"); }, "NoSuchMethodError");
  expectThrow([&] { settings.GetStatic<int32_t>("NO_FIELD"); }, "NoSuchFieldError");
  // A string matches no getInt, so the method is not found. The null object on the next line does
  // match one and fails later, as a null pointer.
  expectThrow([&] { settings.CallStatic<int32_t>("getInt", "not a resolver", "x"); }, "NoSuchMethodError");
  expectThrow([&] { settings.CallStatic<int32_t>("getInt", AndroidJavaObject{}, "x"); }, "NullPointerException");
  expectThrow([&] { AndroidJavaObject{}.Call("getContentResolver"); }, "NullPointerException");
  // The call itself is valid; the integer it returns cannot be read as a string.
  expectThrow([&] { settings.CallStatic<std::string>("getInt", resolver, "accelerometer_rotation"); },
              "ClassCastException");
}

}  // namespace
