/*
 * Checks animation curves as a table of times and expected values, then how keys are kept in order
 * and how a curve is read from JSON and written back. Values between two keys follow a cubic
 * Hermite curve built from the key values and tangents, and times outside the keys take the value
 * of the nearest end. Reading and writing go through the same Fields method, with the archive
 * choosing the direction.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/AnimationCurve.h"
#include "engine/assets/Archive.h"

using namespace Engine;

namespace {

struct CurveCase {
  const char* label;
  AnimationCurve curve;
  float time;
  float expected;
};

AnimationCurve Tangents() {
  // Rises with slope 2 out of the first key and arrives flat at the second.
  return AnimationCurve({Keyframe(0, 0, 0, 2), Keyframe(1, 1, 0, 0)});
}

TEST(AnimationCurveTest, EvaluatesAsDesignersExpect) {
  const float inf = std::numeric_limits<float>::infinity();
  // The default ease is 3s² - 2s³: at s = 0.25, 0.1875 - 0.03125 = 0.15625, and reversed 1 -
  // 0.15625 = 0.84375. In the last case s is also 0.25, but the tangents are scaled by the
  // 2-second length: 0.140625 * 2 - 0.046875 * 2 = 0.1875. An infinite tangent holds the left
  // key's value up to the next key.
  const CurveCase cases[] = {
      {"no keys", AnimationCurve(), 0.5f, 0},
      {"one key before", AnimationCurve({Keyframe(2, 7)}), -5, 7},
      {"one key after", AnimationCurve({Keyframe(2, 7)}), 9, 7},
      {"linear middle", AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
      {"linear clamps before", AnimationCurve::Linear(1, 3, 2, 5), 0, 3},
      {"linear clamps after", AnimationCurve::Linear(1, 3, 2, 5), 10, 5},
      {"linear on last key", AnimationCurve::Linear(0, 0, 1, 4), 1, 4},
      {"ease half way", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease quarter (smoothstep)", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"ease reversed", AnimationCurve::EaseInOut(0, 1, 1, 0), 0.25f, 0.84375f},
      {"ease off the origin", AnimationCurve::EaseInOut(2, 10, 4, 20), 3, 15},
      {"constant", AnimationCurve::Constant(0, 1, 0.3f), 0.7f, 0.3f},
      // h00*0 + h10*1*2 + h01*1 at s=0.5: 0.125*2 + 0.5
      {"hermite with tangents", Tangents(), 0.5f, 0.75f},
      {"keys given out of order", AnimationCurve({Keyframe(1, 10), Keyframe(0, 0)}), 1.5f, 10},
      {"middle key exact", AnimationCurve({Keyframe(0, 0), Keyframe(1, 5), Keyframe(2, 0)}), 1, 5},
      {"stepped key holds", AnimationCurve({Keyframe(0, 1, 0, inf), Keyframe(1, 3, inf, 0)}), 0.9f, 1},
      // Segment length scales the tangents: slope 1 over a 2-second segment at s=0.5.
      {"long segment tangent", AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(2, 0, 1, 0)}), 1, 0},
      {"long segment tangent quarter", AnimationCurve({Keyframe(0, 0, 0, 1), Keyframe(2, 0, 1, 0)}), 0.5f,
       0.1875f},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.label;
}

TEST(AnimationCurveTest, AddKeyKeepsTimeOrder) {
  AnimationCurve curve;
  // AddKey returns the index where the key ends up: time 0 goes in front of time 1 and gets 0,
  // then 0.5 goes between them and gets 1.
  EXPECT_EQ(curve.AddKey(1, 10), 0);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 7), 1);
  ASSERT_EQ(curve.length(), 3);
  EXPECT_FLOAT_EQ(curve.keys()[2].time, 1);
  curve.RemoveKey(1);
  curve.RemoveKey(9);  // out of range: nothing
  EXPECT_EQ(curve.length(), 2);
}

TEST(AnimationCurveTest, LoadsFromDataAndWritesBack) {
  Json doc = Json::parse(R"({"keys": [{"time": 1, "value": 2}, {"time": 0, "value": 0, "outTangent": 2}]})");
  AnimationCurve curve;
  // The second argument sets the direction: true reads the document into the curve, false writes
  // the curve out.
  Archive reader(doc, true, nullptr);
  curve.Fields(reader);
  ASSERT_EQ(curve.length(), 2);
  EXPECT_FLOAT_EQ(curve.keys()[0].outTangent, 2);  // sorted on load
  // Time 5 is past the last key, so its value 2 is returned.
  EXPECT_FLOAT_EQ(curve.Evaluate(5), 2);

  Json out = Json::object();
  Archive writer(out, false, nullptr);
  curve.Fields(writer);
  // Keys are written in time order, so the key listed first in the source comes out second.
  EXPECT_EQ(out["keys"][1]["value"], 2.0);

  // A time that is not a number is refused with an error and not taken as 0.
  Json bad = Json::parse(R"({"keys": [{"time": "soon"}]})");
  Archive badReader(bad, true, nullptr);
  EXPECT_THROW(curve.Fields(badReader), SerializationError);
}

}  // namespace
