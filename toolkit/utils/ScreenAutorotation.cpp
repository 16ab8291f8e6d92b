/*
 * Copies Android's system auto-rotate setting to the four screen orientations whenever the app
 * gains focus, then selects automatic orientation. The setting is read through the Java bridge,
 * from the current activity's content resolver. Focus loss and other platforms change nothing.
 */
#include "toolkit/utils/ScreenAutorotation.h"

#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/android/AndroidBridge.h"

namespace Kesto::Toolkit {

bool ScreenAutorotation::IsDeviceAutoRotationOn() {
  Engine::AndroidJavaClass player(Engine::AndroidBridge::PlayerClass);
  auto activity = player.GetStatic<Engine::AndroidJavaObject>("currentActivity");
  auto resolver = activity.Call<Engine::AndroidJavaObject>("getContentResolver");
  Engine::AndroidJavaClass settings(Engine::AndroidBridge::SettingsSystemClass);
  // Android stores this setting as an integer: 1 is on, and other values count as off here.
  return settings.CallStatic<int32_t>("getInt", resolver, "accelerometer_rotation") == 1;
}

void ScreenAutorotation::OnApplicationFocus(bool hasFocus) {
  // Tested before the query, because the Java classes it uses belong to Android.
  if (!hasFocus || Engine::Application::platform() != Engine::RuntimePlatform::Android) return;
  using Engine::Screen;
  bool allowed = IsDeviceAutoRotationOn();
  Screen::SetAutorotateToPortrait(allowed);
  Screen::SetAutorotateToPortraitUpsideDown(allowed);
  Screen::SetAutorotateToLandscapeLeft(allowed);
  Screen::SetAutorotateToLandscapeRight(allowed);
  // Automatic with nothing allowed keeps the screen as it is.
  Screen::SetOrientation(Engine::ScreenOrientation::AutoRotation);
}

VERMELO_COMPONENT(Kesto::Toolkit::ScreenAutorotation, "ScreenAutorotation");

}  // namespace Kesto::Toolkit
