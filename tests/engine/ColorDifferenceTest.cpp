/*
 * Checks the CIEDE2000 colour difference against published values, and the sRGB to Lab conversion
 * that feeds it when colours are given instead of Lab values. One pair appears in both orders,
 * because the difference must be symmetric.
 */
#include <gtest/gtest.h>

#include "engine/base/ColorDifference.h"

using namespace Engine;

// Pairs from Sharma, Wu and Dalal's published CIEDE2000 test data: they cover the hue
// wrap-around, the blue-region rotation term and neutral colours, where a slip is easy.
TEST(ColorDifference, MatchesThePublishedCiede2000Pairs) {
  struct Case {
    Lab x, y;
    float dE;
  } cases[] = {
      {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425f},
      {{50, -1.3802f, -84.2814f}, {50, 0, -82.7485f}, 1.0000f},
      {{50, 0, 0}, {50, -1, 2}, 2.3669f},
      {{50, -1, 2}, {50, 0, 0}, 2.3669f},
      {{50, 2.49f, -0.001f}, {50, -2.49f, 0.0011f}, 7.2195f},
      {{50, 2.5f, 0}, {73, 25, -18}, 27.1492f},
      {{50, 2.5f, 0}, {56, -27, -3}, 31.9030f},
      {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
      {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630f},
      {{22.7233f, 20.0904f, -46.694f}, {23.0331f, 14.973f, -42.5619f}, 2.0373f},
      {{2.0776f, 0.0795f, -1.135f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082f},
  };
  // The reference values have four decimals, so the tolerance allows for their rounding and little
  // more.
  for (const Case& c : cases) EXPECT_NEAR(DeltaE2000(c.x, c.y), c.dE, 2e-4f) << c.dE;
}

TEST(ColorDifference, SrgbGoesToLabUnderD65) {
  Lab white = SrgbToLab(Color(1, 1, 1));
  EXPECT_NEAR(white.L, 100, 0.01f);
  EXPECT_NEAR(white.a, 0, 0.01f);
  EXPECT_NEAR(white.b, 0, 0.01f);
  Lab red = SrgbToLab(Color(1, 0, 0));
  EXPECT_NEAR(red.L, 53.24f, 0.05f);
  EXPECT_NEAR(red.a, 80.09f, 0.05f);
  EXPECT_NEAR(red.b, 67.20f, 0.05f);
  // White and black differ only in lightness, and at their mean of 50 the lightness weight is 1,
  // so the result is the plain difference of 100.
  EXPECT_NEAR(DeltaE2000(Color(1, 1, 1), Color(0, 0, 0)), 100, 0.01f);
  EXPECT_EQ(DeltaE2000(Color(0.3f, 0.6f, 0.2f), Color(0.3f, 0.6f, 0.2f)), 0);
}
