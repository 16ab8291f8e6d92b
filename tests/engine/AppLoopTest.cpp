#include "engine/platform/AppLoop.h"

#include <gtest/gtest.h>

using Engine::AppLoop;

// The window asked for is a 720x1280 phone: on a desktop smaller than that it must still show
// whole, with its shape.
TEST(AppLoopWindow, APhoneWindowShrinksWithItsShapeToFitTheDisplayAndOnlyThen) {
  struct Case {
    int usableW, usableH, wantW, wantH;
  } cases[] = {
      {720, 1280, 720, 1280},    // exactly the phone: as asked
      {2560, 1400, 720, 1280},   // a tall desktop: as asked
      {1920, 1040, 538, 956},    // a 1080p desktop under a panel: 92% of its height
      {1366, 728, 376, 669},     // a laptop
      {1280, 720, 372, 662},
      {600, 2000, 600, 1066},    // narrower than the phone: the width decides
      {0, 0, 720, 1280},         // no display figures: as asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.usableW) + "x" + std::to_string(c.usableH));
    int w = 720, h = 1280;
    AppLoop::FitToDisplay(w, h, c.usableW, c.usableH);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
    EXPECT_LE(w, c.usableW > 0 ? c.usableW : w);
    EXPECT_LE(h, c.usableH > 0 ? c.usableH : h);
  }
}
