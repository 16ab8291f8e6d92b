#include <gtest/gtest.h>

#include <vector>

#include "CoreGameFixture.h"
#include "engine/physics/BoxCollider.h"

using namespace Engine;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

// Balls fly along +z into walls across the z axis. A paintable wall carries a row of probe
// vertices along the axis instead of a mesh: the probe nearest the burst point takes the most
// paint, which tells where the ball burst.
class PaintBallTest : public ::testing::Test {
protected:
  CoreGameWorld w;
  int exploded = 0;

  void SetUp() override {
    w.def->paintInRadius = 0;
    w.def->paintOutRadius = 0.3f;
    PaintController::Instance()->ForceColor(Color(1, 0, 0, 1));
    Physics::IgnoreLayerCollision(8, 8);  // balls fly through one another, as the game sets it
  }

  GameObject* Wall(float z, float thickness, int layer = 0, bool trigger = false) {
    GameObject* go = w.scene->CreateGameObject("Wall");
    go->layer = layer;
    go->transform()->localPosition = {0, 0, z};
    auto* box = go->AddComponent<BoxCollider>();
    box->size = {4, 4, thickness};
    box->isTrigger = trigger;
    return go;
  }
  Paintable* Probes(GameObject* go) {
    auto* p = go->AddComponent<Paintable>();
    p->verts.clear();
    for (int i = -200; i <= 200; ++i) p->verts.push_back({0, 0, float(i) * 0.005f});
    p->vertColors.assign(p->verts.size(), Color32(0, 0, 0, 0));
    p->TotalVertexCount = int32_t(p->verts.size());
    return p;
  }
  // World z of the most painted probe.
  static float BurstZ(Paintable* p) {
    size_t best = 0;
    for (size_t i = 0; i < p->vertColors.size(); ++i)
      if (p->vertColors[i].a > p->vertColors[best].a) best = i;
    return p->transform()->TransformPoint(p->verts[best]).z;
  }
  PaintBall* Launch(float z, float speed) {
    PaintBall* ball = PoolsManager::InstantiateTemplate(w.ballTemplate, nullptr);
    ball->transform()->SetPosition({0, 0, z});
    ball->Setup(w.def, nullptr);
    ball->gameObject()->SetActive(true);
    ball->onExploded.AddListener([this] { ++exploded; });
    ball->Throw({0, 0, speed});
    return ball;
  }
  void Step() { w.scene->Frame(0.02f); }  // one physics step
};

struct LookAheadCase {
  const char* name;
  float startZ, speed, thickness;  // the wall is at z = 0
  float burstZ;
};

TEST_F(PaintBallTest, TheBallLooksOneStepAhead) {
  const LookAheadCase cases[] = {
      {"overlapping now: bursts at its centre", -0.05f, 1, 0.02f, -0.05f},
      {"overlapping at the end of the step: bursts there, a step early", -0.3f, 12, 0.02f, -0.06f},
      {"through a wall thinner than the step: bursts midway", -0.3f, 30, 0.01f, 0},
  };
  for (const LookAheadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Paintable* wall = Probes(Wall(0, c.thickness));
    PaintBall* ball = Launch(c.startZ, c.speed);
    Step();
    EXPECT_EQ(exploded, 1);
    EXPECT_NEAR(BurstZ(wall), c.burstZ, 0.006f);
    EXPECT_FALSE(ball->gameObject()->activeSelf());  // back in the pool
    EXPECT_TRUE(ball->body->isKinematic);
    DestroyImmediate(wall->gameObject());
    exploded = 0;
  }
}

TEST_F(PaintBallTest, TriggersAndTheBallsOwnLayerNeverMakeItBurst) {
  Wall(1, 0.1f, 0, true);
  Wall(2, 0.1f, 8);
  PaintBall* resting = Launch(3, 0);  // another ball on the way
  Paintable* wall = Probes(Wall(6, 0.1f));
  PaintBall* ball = Launch(0, 10);
  for (int i = 0; i < 25; ++i) Step();  // to z = 5
  EXPECT_EQ(exploded, 0);
  EXPECT_TRUE(ball->gameObject()->activeSelf());
  EXPECT_TRUE(resting->gameObject()->activeSelf());
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(exploded, 1);
  EXPECT_NEAR(BurstZ(wall), 6 - 0.05f - 0.08f, 0.2f);  // on the real wall's near face
}

// Moves a wall during the physics step, between two balls' steps (components step in the order
// they were made).
class WallMover : public Component {
public:
  GameObject* wall = nullptr;
  int steps = 0;
  Vector3 to{0, 0, 0};

protected:
  void FixedUpdate() override {
    if (--steps == 0) wall->transform()->localPosition = to;
  }
};

// Balls look ahead one after another within a step; one that comes after other code has moved
// something sees it where it is now.
TEST_F(PaintBallTest, ABallLookingAheadAfterOtherCodeMovedAWallSeesItWhereItIs) {
  GameObject* wall = Wall(0, 0.1f);
  wall->transform()->localPosition = {100, 0, 1};
  PaintBall* first = Launch(0, 10);
  first->transform()->SetPosition({-0.5f, 0, 0});
  auto* mover = w.scene->CreateGameObject("Mover")->AddComponent<WallMover>();
  mover->wall = wall;
  mover->steps = 5;
  mover->to = {0, 0, 1};
  PaintBall* second = Launch(0, 10);
  second->transform()->SetPosition({0.5f, 0, 0});
  for (int i = 0; i < 4; ++i) Step();  // both at z = 0.8, the wall far away
  EXPECT_EQ(exploded, 0);
  Step();  // the wall comes across both paths after the first ball looked ahead
  EXPECT_TRUE(first->gameObject()->activeSelf());
  EXPECT_FALSE(second->gameObject()->activeSelf());
  EXPECT_EQ(exploded, 1);
  Step();
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_EQ(exploded, 2);
}

TEST_F(PaintBallTest, ABurstPaintsEverySurfaceInReachEvenWhenTheHitOneIsNotPaintable) {
  Wall(0, 0.02f);  // plain collider, nothing to paint
  GameObject* side = w.scene->CreateGameObject("Side");
  side->transform()->localPosition = {0.2f, 0, 0};
  side->AddComponent<BoxCollider>()->size = {0.05f, 0.05f, 0.05f};
  Paintable* near = Probes(side);
  Launch(-0.05f, 1);
  Step();
  EXPECT_EQ(exploded, 1);
  EXPECT_GT(near->PaintedVertexCount, 0);
}

TEST_F(PaintBallTest, ListenersOfOneFlightDoNotCarryOverToTheNextUse) {
  Wall(0, 0.02f);
  PaintBall* first = Launch(-0.05f, 1);
  Step();
  ASSERT_EQ(exploded, 1);
  int second = 0;
  PaintBall* again = PoolsManager::InstantiateTemplate(w.ballTemplate, nullptr);
  ASSERT_EQ(again, first);  // the same pooled copy
  again->transform()->SetPosition({0, 0, -0.05f});
  again->Setup(w.def, nullptr);
  again->gameObject()->SetActive(true);
  again->onExploded.AddListener([&] { ++second; });
  again->Throw({0, 0, 1});
  Step();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(exploded, 1);
}

struct RetireCase {
  const char* name;
  float lifetime, maxDistance, speed;
  int steps;      // physics steps flown with nothing in the way
  bool retired;
};

TEST_F(PaintBallTest, AMissedBallGoesBackToItsPoolWithoutBursting) {
  const RetireCase cases[] = {
      {"outlived its lifetime", 0.5f, 0, 1, 28, true},
      {"still within its lifetime", 0.5f, 0, 1, 23, false},
      {"left the play volume", 0, 3, 10, 17, true},
      {"still inside the play volume", 0, 3, 10, 13, false},
      {"both limits off: flies on", 0, 0, 10, 100, false},
  };
  for (const RetireCase& c : cases) {
    SCOPED_TRACE(c.name);
    w.def->ballLifetime = c.lifetime;
    w.def->ballMaxDistance = c.maxDistance;
    PaintBall* ball = Launch(5, c.speed);
    for (int i = 0; i < c.steps; ++i) Step();
    EXPECT_EQ(exploded, 0);
    EXPECT_EQ(ball->gameObject()->activeSelf(), !c.retired);
    if (c.retired) {
      EXPECT_TRUE(ball->body->isKinematic);
      // The next throw reuses it rather than making a copy.
      EXPECT_EQ(PoolsManager::InstantiateTemplate(w.ballTemplate, nullptr), ball);
    }
    PoolsManager::ReleaseObject(ball->gameObject());
  }
}

// A missed ball shrinks away over the last stretch before it is retired: full size until then,
// half way through at half size.
TEST_F(PaintBallTest, AMissedBallShrinksToNothingBeforeItIsRetired) {
  w.def->ballLifetime = 0;
  w.def->ballMaxDistance = 3;
  w.def->ballFadeDistance = 1;
  PaintBall* ball = PoolsManager::InstantiateTemplate(w.ballTemplate, nullptr);
  GameObject* look = w.scene->CreateGameObject("Visual", ball->transform());
  ball->visual = look->transform();
  ball->transform()->SetPosition({0, 0, 5});
  ball->Setup(w.def, nullptr);
  ball->gameObject()->SetActive(true);
  const float full = 2 * w.def->ballRadius;
  ball->Throw({0, 0, 10});  // 0.2 a step
  struct {
    int steps;
    float share;  // of the full size, measured at the distance flown before the step
  } table[] = {{5, 1}, {10, 1}, {13, 0.5f}, {14, 0.3f}};
  int done = 0;
  for (const auto& row : table) {
    for (; done < row.steps; ++done) Step();
    SCOPED_TRACE(row.steps);
    ASSERT_TRUE(ball->gameObject()->activeSelf());
    EXPECT_NEAR(look->transform()->localScale.x, full * row.share, full * 0.12f);
  }
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_FALSE(ball->gameObject()->activeSelf()) << "not retired past its distance";
  EXPECT_EQ(exploded, 0);
  // Reused, it is full size again.
  PaintBall* again = PoolsManager::InstantiateTemplate(w.ballTemplate, nullptr);
  ASSERT_EQ(again, ball);
  again->Setup(w.def, nullptr);
  EXPECT_FLOAT_EQ(look->transform()->localScale.x, full);
}

}  // namespace
