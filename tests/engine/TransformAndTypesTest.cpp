/*
 * Covers the transform hierarchy and the small value types around it: rotations, colours, dates
 * and random numbers. The two table-driven transform tests compare the engine's world pose with
 * one multiplied by hand from the local values. Their rows run one after another on the same chain
 * of objects, so each change adds to those before it and the order of the rows matters. The clock
 * and the global random seed are shared by the whole process, so the date test puts the clock back
 * when it is done.
 */
#include <gtest/gtest.h>

#include "engine/base/Color.h"
#include "engine/base/DateTime.h"
#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace Engine;

namespace {

// Compares each component separately with an absolute tolerance; the default leaves room for float
// rounding in rotations.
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
  // With true the world pose stays and the local values are rewritten. The new parent sits at the
  // origin unrotated, so the local position becomes the world one, (12, 0, 0).
  child->transform()->SetParent(other->transform(), true);
  ExpectNear(child->transform()->position(), {12, 0, 0});
  ExpectNear(child->transform()->lossyScale(), {2, 2, 2});
  // With false the local values stay as the previous step left them, and the world position moves
  // instead, to (10, 0, -24).
  child->transform()->SetParent(parent->transform(), false);
  ExpectNear(child->transform()->localPosition, {12, 0, 0});
}

// What a pose is, composed by hand from the local values up the chain.
Matrix4x4 ComposedByHand(const Transform* leaf) {
  Matrix4x4 m(1);
  // Each ancestor is multiplied on from the left, so a point passes through the leaf's scale,
  // rotation and translation first and the root's last. The walk ends at the null parent of the
  // root.
  for (const Transform* t = leaf; t; t = t->parent())
    m = glm::translate(Matrix4x4(1), t->localPosition) * glm::mat4_cast(t->localRotation) *
        glm::scale(Matrix4x4(1), t->localScale) * m;
  return m;
}

// Root > Mid > Leaf at (1, 0, 0), and Other at (0, 5, 0) to move the leaf under.
struct Chain {
  // Must stay the first member: members are initialised in the order of declaration, and the
  // transforms below are created from the scene.
  Scene scene;
  Transform* root = scene.CreateGameObject("Root")->transform();
  Transform* mid = scene.CreateGameObject("Mid", root)->transform();
  Transform* leaf = scene.CreateGameObject("Leaf", mid)->transform();
  Transform* other = scene.CreateGameObject("Other")->transform();
  Chain() {
    leaf->localPosition = {1, 0, 0};
    other->localPosition = {0, 5, 0};
  }
};
// One named change to the chain. The function is a plain pointer, so the lambdas cannot capture
// and get the transforms as arguments.
struct ChainChange {
  const char* what;
  void (*change)(Transform* root, Transform* mid, Transform* leaf, Transform* other);
};

// The world pose is kept between reads; any way of changing a transform or an ancestor (a field
// written directly, a component of it, a setter, a new parent) is seen at the next read.
TEST(Transform, AWorldPoseReadTwiceFollowsEveryKindOfChangeAbove) {
  Chain chain;
  Transform *root = chain.root, *mid = chain.mid, *leaf = chain.leaf, *other = chain.other;
  const ChainChange cases[] = {
      {"root's position written", [](Transform* r, Transform*, Transform*, Transform*) { r->localPosition = {3, 0, 0}; }},
      {"one component of mid's scale", [](Transform*, Transform* m, Transform*, Transform*) { m->localScale.x = 4; }},
      {"root turned by a setter", [](Transform* r, Transform*, Transform*, Transform*) { r->Rotate({0, 90, 0}); }},
      {"mid's rotation written", [](Transform*, Transform* m, Transform*, Transform*) {
         m->localRotation = EulerToQuaternion({90, 0, 0});
       }},
      {"leaf moved under another parent, keeping its local values",
       [](Transform*, Transform*, Transform* l, Transform* o) { l->SetParent(o, false); }},
      {"the new parent moved", [](Transform*, Transform*, Transform*, Transform* o) { o->localPosition.y = -2; }},
  };
  for (const ChainChange& c : cases) {
    SCOPED_TRACE(c.what);
    (void)leaf->position(), (void)leaf->rotation(), (void)leaf->lossyScale();  // kept
    c.change(root, mid, leaf, other);
    // Computed from the local fields after the change, so it cannot be stale the way a kept pose
    // could.
    const Matrix4x4 m = ComposedByHand(leaf);
    // Matrices in glm are stored by column; the fourth column is the translation.
    ExpectNear(leaf->position(), Vector3(m[3]));
    ExpectNear(leaf->TransformPoint({0, 1, 0}), Vector3(m * Vector4(0, 1, 0, 1)));
    // Scales multiply component by component up the chain, whatever the rotations in between.
    ExpectNear(leaf->lossyScale(), leaf->parent() ? leaf->parent()->lossyScale() * leaf->localScale : leaf->localScale);
    ExpectNear(leaf->InverseTransformPoint(Vector3(m * Vector4(0, 1, 0, 1))), {0, 1, 0});
  }
}


// An engine pass that reads many poses checks each once; the transform's own calls made during
// the pass (a sync placing a body) are still seen by the reads after them.
TEST(Transform, InASteadyPassTheTransformsOwnWritesAreSeen) {
  Chain chain;
  Transform *root = chain.root, *mid = chain.mid, *leaf = chain.leaf, *other = chain.other;
  const ChainChange cases[] = {
      {"root placed", [](Transform* r, Transform*, Transform*, Transform*) { r->SetPosition({3, 1, 0}); }},
      {"mid turned", [](Transform*, Transform* m, Transform*, Transform*) { m->SetRotation(EulerToQuaternion({0, 90, 0})); }},
      {"root rotated", [](Transform* r, Transform*, Transform*, Transform*) { r->Rotate({30, 0, 0}); }},
      {"mid set locally", [](Transform*, Transform* m, Transform*, Transform*) {
         m->SetLocalPositionAndRotation({0, 2, 0}, EulerToQuaternion({0, 0, 45}));
       }},
      {"leaf under another parent", [](Transform*, Transform*, Transform* l, Transform* o) { l->SetParent(o, false); }},
  };
  for (const ChainChange& c : cases) {
    SCOPED_TRACE(c.what);
    // Lives for one row, so each row is a pass of its own. It opens before the first reads, and
    // the changes made inside it go through the transform's methods, not through direct writes to
    // fields as in the test above.
    Transform::SteadyScope steady;
    (void)leaf->position(), (void)mid->rotation();
    c.change(root, mid, leaf, other);
    const Matrix4x4 m = ComposedByHand(leaf);
    ExpectNear(leaf->position(), Vector3(m[3]));
    ExpectNear(leaf->TransformPoint({0, 1, 0}), Vector3(m * Vector4(0, 1, 0, 1)));
  }
}

TEST(Transform, RefusesToBecomeItsOwnDescendant) {
  Scene scene;
  auto* a = scene.CreateGameObject("A");
  auto* b = scene.CreateGameObject("B", a->transform());
  // Accepting this would close a loop, and a walk up the parents such as `ComposedByHand` would
  // never end. Both links must stay as they were.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST(Math, EulerAnglesApplyZThenXThenY) {
  // Rotating (1,0,0): z 90 gives (0,1,0); x 90 then takes it to (0,0,1); y 90 to (1,0,0).
  Quaternion q = EulerToQuaternion({90, 90, 90});
  ExpectNear(q * Vector3(1, 0, 0), {1, 0, 0});
  ExpectNear(EulerToQuaternion({0, 0, 90}) * Vector3(1, 0, 0), {0, 1, 0});
  // The y angle must come back as 200, not as the equivalent -160.
  Vector3 e = QuaternionToEuler(EulerToQuaternion({30, 200, 10}));
  ExpectNear(e, {30, 200, 10}, 1e-2f);
  // An all-zero quaternion has no length to normalise by, so it is replaced by the identity.
  EXPECT_EQ(SanitizeRotation(Quaternion(0, 0, 0, 0)), IdentityRotation());
}

TEST(Color, ConversionToVertexColourClampsScalesAndTruncates) {
  struct Case { float in; uint8_t out; };
  // The value is clamped to 0..1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so
  // 127, 0.999 gives 254.745 and so 254.
  for (auto c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.5f, 127}, Case{0.999f, 254}, Case{1, 255}, Case{3, 255}}) {
    EXPECT_EQ(Color(c.in, c.in, c.in, c.in).ToColor32(), Color32(c.out, c.out, c.out, c.out)) << c.in;
  }
  // `SameColor` ignores alpha: 0 and 255 match here, while one step of blue does not.
  EXPECT_TRUE(Color32(1, 2, 3, 0).SameColor(Color32(1, 2, 3, 255)));
  EXPECT_FALSE(Color32(1, 2, 3, 0).SameColor(Color32(1, 2, 4, 0)));
  EXPECT_FLOAT_EQ(Color32(255, 0, 51, 255).ToColor().b, 0.2f);
  EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1).ApproximatelyEquals(Color(0.5f, 0.5f, 0.500001f, 1)));
  EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1).ApproximatelyEquals(Color(0.5f, 0.5f, 0.51f, 1)));
}

TEST(DateTime, TicksCountFromYearOne) {
  EXPECT_EQ(DateTime::FromCivil(1, 1, 1), 0);
  // 730119 days lie between the two dates, at 864000000000 ticks a day.
  EXPECT_EQ(DateTime::FromCivil(2000, 1, 1), 630822816000000000LL);
  EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 12, 30, 15) - DateTime::FromCivil(2024, 2, 28, 12, 30, 15),
            DateTime::TicksPerDay);
  EXPECT_EQ(DateTime::ToString(DateTime::FromCivil(2026, 12, 23, 21, 30, 5)), "2026-12-23 21:30:05");
  // `SetClock` hands back the clock it replaces; without restoring it, later calls of `Now` would
  // keep returning 42.
  auto previous = DateTime::SetClock([] { return int64_t(42); });
  EXPECT_EQ(DateTime::Now(), 42);
  DateTime::SetClock(previous);
  EXPECT_GT(DateTime::Now(), DateTime::FromCivil(2020, 1, 1));
}

TEST(Random, SameSeedSameSequenceAndStateRoundTrips) {
  Random a(7), b(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Next(), b.Next());
  // Saved after five draws, so a generator with another seed must continue with the sixth value of
  // `a`, not with its first.
  auto saved = a.SaveState();
  double x = a.NextDouble();
  Random c(1);
  ASSERT_TRUE(c.RestoreState(saved));
  EXPECT_EQ(c.NextDouble(), x);
  EXPECT_FALSE(c.RestoreState({1, 2, 3}));
  Random::SetGlobalSeed(5);
  // A generator made without a seed depends on the global one, so setting that again must repeat
  // the first value.
  uint64_t s1 = Random().NextU64();
  Random::SetGlobalSeed(5);
  EXPECT_EQ(Random().NextU64(), s1);
  for (int i = 0; i < 1000; ++i) {
    // The range is half open: 2 may come up, 3 may not.
    float r = a.Range(2, 3);
    EXPECT_GE(r, 2);
    EXPECT_LT(r, 3);
  }
}

}  // namespace
