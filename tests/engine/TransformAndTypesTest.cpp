#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/base/DateTime.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, WorldPoseComposesParentsAndReparentingKeepsWhatIsAsked) {
  Scene scene;
  auto* parent = scene.CreateGameObject("P");
  parent->transform()->localPosition = {10, 0, 0};
  parent->transform()->localRotation = EulerToQuaternion({0, 90, 0});
  parent->transform()->localScale = {2, 2, 2};
  auto* child = scene.CreateGameObject("C", parent->transform());
  child->transform()->localPosition = {0, 0, 1};
  // +z turned 90 degrees about y becomes +x, scaled by 2.
  ExpectNear(child->transform()->position(), {12, 0, 0});
  ExpectNear(child->transform()->forward(), {1, 0, 0});

  auto* other = scene.CreateGameObject("O");
  child->transform()->SetParent(other->transform(), true);
  ExpectNear(child->transform()->position(), {12, 0, 0});
  ExpectNear(child->transform()->lossyScale(), {2, 2, 2});
  child->transform()->SetParent(parent->transform(), false);
  ExpectNear(child->transform()->localPosition, {12, 0, 0});
}

TEST(Transform, RefusesToBecomeItsOwnDescendant) {
  Scene scene;
  auto* a = scene.CreateGameObject("A");
  auto* b = scene.CreateGameObject("B", a->transform());
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST(Math, EulerAnglesApplyZThenXThenY) {
  // Rotating (1,0,0): z 90 gives (0,1,0); x 90 then takes it to (0,0,1); y 90 to (1,0,0).
  Quaternion q = EulerToQuaternion({90, 90, 90});
  ExpectNear(q * Vector3(1, 0, 0), {1, 0, 0});
  ExpectNear(EulerToQuaternion({0, 0, 90}) * Vector3(1, 0, 0), {0, 1, 0});
  Vector3 e = QuaternionToEuler(EulerToQuaternion({30, 200, 10}));
  ExpectNear(e, {30, 200, 10}, 1e-2f);
  EXPECT_EQ(SanitizeRotation(Quaternion(0, 0, 0, 0)), IdentityRotation());
}

TEST(Color, ConversionToVertexColourClampsScalesAndTruncates) {
  struct Case { float in; uint8_t out; };
  for (auto c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.5f, 127}, Case{0.999f, 254}, Case{1, 255}, Case{3, 255}}) {
    EXPECT_EQ(Color(c.in, c.in, c.in, c.in).ToColor32(), Color32(c.out, c.out, c.out, c.out)) << c.in;
  }
  EXPECT_TRUE(Color32(1, 2, 3, 0).SameColor(Color32(1, 2, 3, 255)));
  EXPECT_FALSE(Color32(1, 2, 3, 0).SameColor(Color32(1, 2, 4, 0)));
  EXPECT_FLOAT_EQ(Color32(255, 0, 51, 255).ToColor().b, 0.2f);
  EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1).ApproximatelyEquals(Color(0.5f, 0.5f, 0.500001f, 1)));
  EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1).ApproximatelyEquals(Color(0.5f, 0.5f, 0.51f, 1)));
}

TEST(DateTime, TicksCountFromYearOne) {
  EXPECT_EQ(DateTime::FromCivil(1, 1, 1), 0);
  EXPECT_EQ(DateTime::FromCivil(2000, 1, 1), 630822816000000000LL);
  EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 12, 30, 15) - DateTime::FromCivil(2024, 2, 28, 12, 30, 15),
            DateTime::TicksPerDay);
  EXPECT_EQ(DateTime::ToString(DateTime::FromCivil(2026, 12, 23, 21, 30, 5)), "2026-12-23 21:30:05");
  auto previous = DateTime::SetClock([] { return int64_t(42); });
  EXPECT_EQ(DateTime::Now(), 42);
  DateTime::SetClock(previous);
  EXPECT_GT(DateTime::Now(), DateTime::FromCivil(2020, 1, 1));
}

TEST(Random, SameSeedSameSequenceAndStateRoundTrips) {
  Random a(7), b(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Next(), b.Next());
  auto saved = a.SaveState();
  double x = a.NextDouble();
  Random c(1);
  ASSERT_TRUE(c.RestoreState(saved));
  EXPECT_EQ(c.NextDouble(), x);
  EXPECT_FALSE(c.RestoreState({1, 2, 3}));
  Random::SetGlobalSeed(5);
  uint64_t s1 = Random().NextU64();
  Random::SetGlobalSeed(5);
  EXPECT_EQ(Random().NextU64(), s1);
  for (int i = 0; i < 1000; ++i) {
    float r = a.Range(2, 3);
    EXPECT_GE(r, 2);
    EXPECT_LT(r, 3);
  }
}

}  // namespace
