#include <gtest/gtest.h>

#include <algorithm>

#include "CoreGameFixture.h"
#include "core/NewColorPickup.h"
#include "engine/render/MeshFilter.h"

using namespace Engine;

namespace {

// Balls fly from the throw origin along +z into the model's middle part; a pickup sits on the
// way. A small solid surface beside the flight path shows where a burst paints.
struct PickupWorld {
  CoreGameWorld w;
  static constexpr Vector3 kPickupAt{0, 0.5f, -4};

  PickupWorld() {
    w.def->paintColorSatMin = 0.6f;
    w.def->paintColorSatMax = 1;
    w.def->paintColorValMin = 0.6f;
    w.def->paintColorValMax = 1;
    Physics::IgnoreLayerCollision(8, 8);  // balls pass through each other, as in the game
  }

  NewColorPickup* MakePickup(bool rainbow, float delay = 10) {
    GameObject* go = w.scene->CreateGameObject("Pickup");
    go->SetActive(false);
    go->transform()->localPosition = kPickupAt;
    auto* col = go->AddComponent<SphereCollider>();
    col->isTrigger = true;
    col->radius = 0.3f;
    auto* visual = go->AddComponent<MeshRenderer>();
    visual->SetSharedMaterial(std::make_shared<Material>());
    auto* p = go->AddComponent<NewColorPickup>();
    p->visual = visual;
    p->rainbow = rainbow;
    p->colorChangeDelay = delay;
    go->SetActive(true);
    return p;
  }

  Paintable* MakeWitness() {
    GameObject* go = w.scene->CreateGameObject("Witness");
    go->SetActive(false);
    go->transform()->localPosition = kPickupAt + Vector3(0.3f, 0, 0);
    go->AddComponent<MeshFilter>()->SetSharedMesh(MeshBuilder::UVSphere(0.1f, 8, 16));
    go->AddComponent<MeshRenderer>();
    go->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* p = go->AddComponent<Paintable>();
    go->SetActive(true);
    return p;
  }

  void Start() {
    w.core->Warmup(w.levelTemplate, nullptr);
    w.core->Go();
  }
  PaintBall* Throw() {
    w.core->InputDown({0, 0, 1});
    w.core->InputUp();
    return w.core->prevBall.get();
  }
  Level* level() { return w.core->CurrentLevelInstance.get(); }
  LevelPaintTarget* Target(const std::string& name) {
    for (LevelPaintTarget* t : level()->Targets)
      if (t->gameObject()->name == name) return t;
    return nullptr;
  }
};

int PaintedIn(const Paintable& p, Color32 c) {
  return int(std::count_if(p.vertColors.begin(), p.vertColors.end(),
                           [&](Color32 v) { return v.a > 0 && v.SameColor(c); }));
}
int PaintedAtAll(const Paintable& p) {
  return int(std::count_if(p.vertColors.begin(), p.vertColors.end(), [](Color32 v) { return v.a > 0; }));
}

TEST(NewColorPickup, ARealBallThroughTheTriggerBurstsThereInThePickupColourAndSetsTheNextBalls) {
  for (bool rainbow : {false, true}) {
    SCOPED_TRACE(rainbow ? "rainbow" : "plain");
    PickupWorld g;
    g.Start();
    Paintable* witness = g.MakeWitness();
    Ref<NewColorPickup> pickup(g.MakePickup(rainbow));
    const Color groupColor = g.w.core->CurrentColor()->color;

    Ref<PaintBall> ball(g.Throw());
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->Color, groupColor);
    int bursts = 0, completionMeasured = 0;
    Color burstColor, shownColor;
    ball->onExploded.AddListener([&] {
      ++bursts;
      burstColor = ball->Color;
      shownColor = pickup->currentColor;
    });
    g.w.core->onCompletionUpdated.AddListener([&] { ++completionMeasured; });
    g.w.Frames(60);  // long past the time the ball needed to reach the model

    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(burstColor, shownColor);
    EXPECT_FALSE(pickup);
    // The ball is back in its pool: parked, and the next throw's copy.
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->gameObject()->activeSelf());
    EXPECT_EQ(ball->onExploded.GetListenerCount(), 0u);
    // It painted once, around the pickup, and never reached the model.
    EXPECT_GT(PaintedIn(*witness, burstColor.ToColor32()), 0);
    EXPECT_EQ(PaintedIn(*witness, burstColor.ToColor32()), PaintedAtAll(*witness));
    for (LevelPaintTarget* t : g.level()->Targets) EXPECT_EQ(PaintedAtAll(*t->paintable), 0) << t->gameObject()->name;

    // The balls that follow, with the same colour group still being played.
    ASSERT_EQ(g.w.core->CurrentColor()->color, groupColor);
    PaintController* pc = PaintController::Instance();
    PaintBall* next = g.Throw();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, ball.get());
    if (rainbow) {
      EXPECT_FALSE(pc->ForcedColor.has_value());
      EXPECT_NE(next->Color, groupColor);
      EXPECT_NE(next->Color, burstColor);
    } else {
      ASSERT_TRUE(pc->ForcedColor.has_value());
      EXPECT_EQ(*pc->ForcedColor, burstColor);
      EXPECT_EQ(next->Color, burstColor);
    }
    const Color32 nextColor = next->Color.ToColor32();
    g.w.Frames(30);
    EXPECT_GT(PaintedIn(*g.Target("Body")->paintable, nextColor), 0);

    // The colour is only lent: after the pickup's few balls the group's colour comes back, or
    // a group could never be finished in a foreign colour.
    const int lent = pickup ? 0 : 8;  // the designer default of the pickup made above
    for (int i = 1; i < lent; ++i) EXPECT_NE(g.Throw()->Color, groupColor) << i;
    EXPECT_EQ(g.Throw()->Color, groupColor);
    ASSERT_TRUE(pc->ForcedColor.has_value());
    EXPECT_EQ(*pc->ForcedColor, groupColor);
  }
}

// A ball covers more than a small trigger's width in one physics step; the trigger must still
// take it wherever the step boundaries fall.
TEST(NewColorPickup, AFastBallCannotFlyThroughASmallPickup) {
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(phase);
    PickupWorld g;
    g.w.def->throwSpeed = 40;  // 0.8 m per step against a 0.18 m wide window
    g.Start();
    NewColorPickup* made = g.MakePickup(false);
    made->GetComponent<SphereCollider>()->radius = 0.02f;
    made->transform()->localPosition = PickupWorld::kPickupAt + Vector3(0, 0, 0.1f * float(phase));
    Ref<NewColorPickup> pickup(made);
    g.Throw();
    g.w.Frames(30);
    EXPECT_FALSE(pickup);
  }
}

TEST(NewColorPickup, OnlyTheFirstOfTwoBallsEnteringInOneStepIsTaken) {
  PickupWorld g;
  g.Start();
  Ref<NewColorPickup> pickup(g.MakePickup(false));
  const Color groupColor = g.w.core->CurrentColor()->color;
  Ref<PaintBall> a(g.Throw());
  Ref<PaintBall> b(g.Throw());
  ASSERT_TRUE(a && b && a.get() != b.get());
  Color burstA, burstB;
  a->onExploded.AddListener([&] { burstA = a->Color; });
  b->onExploded.AddListener([&] { burstB = b->Color; });
  g.w.Frames(60);

  EXPECT_FALSE(pickup);
  // Both went back to their pool: one taken at the pickup, the other after its burst.
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_NE(burstA == groupColor, burstB == groupColor);
  const Color taken = burstA == groupColor ? burstB : burstA;
  const Color passed = burstA == groupColor ? burstA : burstB;
  EXPECT_NE(taken, groupColor);
  EXPECT_EQ(passed, groupColor);
  EXPECT_EQ(*PaintController::Instance()->ForcedColor, taken);
  EXPECT_GT(PaintedIn(*g.Target("Body")->paintable, groupColor.ToColor32()), 0);
}

TEST(NewColorPickup, ShowsANewRandomColourOnItsOwnMaterialAfterEachDelay) {
  PickupWorld g;
  auto shared = std::make_shared<Material>();
  NewColorPickup* p = g.MakePickup(false, 0.5f);
  p->visual->SetSharedMaterial(shared);  // what the designer gave stays untouched below
  p->ChangeColor();
  const Color first = p->currentColor;
  EXPECT_EQ(p->visual->material()->color(), first);
  EXPECT_FLOAT_EQ(p->nextColorChangeTime, Time::time() + 0.5f);

  g.w.Frames(25);  // 0.42 s
  EXPECT_EQ(p->currentColor, first);
  g.w.Frames(6);   // past 0.5 s
  EXPECT_NE(p->currentColor, first);
  EXPECT_EQ(p->visual->material()->color(), p->currentColor);
  EXPECT_GT(p->nextColorChangeTime, 0.95f);
  EXPECT_EQ(shared->color(), Color::White());
}

// A pickup that records what its trigger hands it.
struct ProbePickup : Pickup {
  std::vector<PaintBall*> picked;
  void OnPicked(PaintBall* b) override { picked.push_back(b); }
  void Enter(Collider* c) { OnTriggerEnter(c); }
};

TEST(Pickup, FindsTheBallOnTheColliderObjectOrItsAncestorsOnly) {
  Time::Reset();
  Scene scene;
  GameObject* ballGo = scene.CreateGameObject("Ball");
  auto* ball = ballGo->AddComponent<PaintBall>();
  auto* rootCol = ballGo->AddComponent<SphereCollider>();
  GameObject* part = scene.CreateGameObject("Part", ballGo->transform());
  auto* childCol = part->AddComponent<SphereCollider>();
  GameObject* other = scene.CreateGameObject("Wall");
  auto* otherCol = other->AddComponent<SphereCollider>();
  // A ball under the wall does not make the wall a ball.
  scene.CreateGameObject("Ball2", other->transform())->AddComponent<PaintBall>();
  auto* probe = scene.CreateGameObject("Pickup")->AddComponent<ProbePickup>();

  probe->Enter(rootCol);
  probe->Enter(childCol);
  probe->Enter(otherCol);
  probe->Enter(nullptr);
  EXPECT_EQ(probe->picked, (std::vector<PaintBall*>{ball, ball}));
}

}  // namespace
