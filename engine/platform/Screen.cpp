/*
 * Stores the screen size and orientation settings in one shared ScreenState. Setters only record
 * values; nothing here turns or resizes a window.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace Engine {

namespace {
struct ScreenState {
  int width = 540;
  int height = 960;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  bool portrait = true;
  bool portraitUpsideDown = true;
  bool landscapeLeft = true;
  bool landscapeRight = true;
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::width() { return S().width; }
int Screen::height() { return S().height; }
// Clamping both sides to at least 1 lets callers divide by them for an aspect ratio: a reported
// 0x0 is kept as 1x1.
void Screen::SetSize(int width, int height) {
  S().width = std::max(width, 1);
  S().height = std::max(height, 1);
}

ScreenOrientation Screen::orientation() { return S().orientation; }
// Not checked against the autorotate flags, which are kept separately.
void Screen::SetOrientation(ScreenOrientation orientation) { S().orientation = orientation; }

bool Screen::autorotateToPortrait() { return S().portrait; }
bool Screen::autorotateToPortraitUpsideDown() { return S().portraitUpsideDown; }
bool Screen::autorotateToLandscapeLeft() { return S().landscapeLeft; }
bool Screen::autorotateToLandscapeRight() { return S().landscapeRight; }
// The four flags are independent, and clearing them all is accepted.
void Screen::SetAutorotateToPortrait(bool allowed) { S().portrait = allowed; }
void Screen::SetAutorotateToPortraitUpsideDown(bool allowed) { S().portraitUpsideDown = allowed; }
void Screen::SetAutorotateToLandscapeLeft(bool allowed) { S().landscapeLeft = allowed; }
void Screen::SetAutorotateToLandscapeRight(bool allowed) { S().landscapeRight = allowed; }

// Assigns a fresh state, so the member initialisers above are the sole source of defaults and a
// new field resets too.
void Screen::Reset() { S() = ScreenState{}; }

}  // namespace Engine
