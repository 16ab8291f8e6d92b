#pragma once
// The display the game draws on: its size in pixels and how it may turn with the device.
// The app loop writes the size; game code reads it and asks for orientations. On desktop the
// orientation is only recorded (a window does not turn); a phone build applies it.
namespace Engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
  static int width();
  static int height();
  // The app loop, when the window or surface changes size. Sizes below 1 are kept at 1.
  static void SetSize(int width, int height);

  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);

  // Which orientations AutoRotation may turn to.
  static bool autorotateToPortrait();
  static bool autorotateToPortraitUpsideDown();
  static bool autorotateToLandscapeLeft();
  static bool autorotateToLandscapeRight();
  static void SetAutorotateToPortrait(bool allowed);
  static void SetAutorotateToPortraitUpsideDown(bool allowed);
  static void SetAutorotateToLandscapeLeft(bool allowed);
  static void SetAutorotateToLandscapeRight(bool allowed);

  // Back to a fresh start: 540x960, portrait, every orientation allowed (tests).
  static void Reset();
};

}  // namespace Engine
