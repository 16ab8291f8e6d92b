#include <gtest/gtest.h>

#include <cmath>

#include "core/Mover.h"
#include "engine/assets/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PoolsManager.h"

using namespace Engine;
using Kesto::Toolkit::Pooling::PooledObject;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A mover wired before its creation step, as scene data does.
Mover* MakeMover(Scene& scene, const Vector3& at, Transform* parent = nullptr) {
  GameObject* go = scene.CreateGameObject("Mover", parent);
  go->SetActive(false);
  go->transform()->localPosition = at;
  auto* m = go->AddComponent<Mover>();
  m->delta = {1, 0, 0};
  go->SetActive(true);
  return m;
}

TEST(Mover, SlidesAlongThePingPongStartingAQuarterDurationOfTravelsIn) {
  struct Case {
    float duration, elapsed, direction;
    bool overshootingCurve;
    float expected;  // offset from the centre along delta
  };
  const Case cases[] = {
      {2, 0, 1, false, 0},     // starts at phase 0.5: midway
      {4, 0, 1, false, 1},     // starts at phase 1: the far end
      {1, 0, 1, false, -0.5f}, // phase 0.25
      {2, 1, 1, false, 1},     // phase 1
      {2, 2, 1, false, 0},     // phase 1.5, on the way back
      {2, 3, 1, false, -1},    // phase 2: back at the near end
      {4, 0, -1, false, -1},   // a negative direction swaps the ends
      {1, 0, 1, true, -1},     // the curve's value is held to 0..1
      {4, 0, 1, true, 1},
      {0, 1, 1, false, 0},     // no travel time: stays put instead of going NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duration " << c.duration << " elapsed " << c.elapsed
                                    << " direction " << c.direction << " overshoot "
                                    << c.overshootingCurve);
    Time::Reset();
    Scene scene;
    GameObject* go = scene.CreateGameObject("Mover");
    go->SetActive(false);
    go->transform()->localPosition = {3, 2, 1};
    auto* m = go->AddComponent<Mover>();
    m->delta = {1, 0.5f, 0};
    m->pingPongDuration = c.duration;
    m->direction = c.direction;
    if (c.overshootingCurve) m->curve = AnimationCurve::Linear(0, -1, 1, 3);
    go->SetActive(true);
    scene.Frame(0.25f);  // starts here, then slides once at elapsed 0
    ExpectNear(m->center, {3, 2, 1});
    if (c.elapsed > 0) scene.Frame(c.elapsed);
    ExpectNear(go->transform()->position(), Vector3(3, 2, 1) + m->delta * c.expected);
  }
}

TEST(Mover, UnderAMovedParentItSlidesAboutWhereItStands) {
  Time::Reset();
  Scene scene;
  GameObject* parent = scene.CreateGameObject("Parent");
  parent->transform()->localPosition = {10, 0, 0};
  Mover* m = MakeMover(scene, {1, 0, 0}, parent->transform());
  m->pingPongDuration = 4;  // starts at the far end: center + delta
  scene.Frame(0.1f);
  ExpectNear(m->center, {1, 0, 0});  // in the parent's space, like the slide
  ExpectNear(m->transform()->localPosition, {2, 0, 0});
  ExpectNear(m->transform()->position(), {12, 0, 0});
  // The parent moves on (the model turns): the ends and the centre go with it.
  parent->transform()->localPosition = {-3, 0, 0};
  m->SetCurrent();
  ExpectNear(m->transform()->position(), {-2, 0, 0});
}

// Scene data may stop a mover or send it home before its first frame: with no centre taken
// yet, it stays where it stands instead of jumping to the origin of its parent or the world.
TEST(Mover, StoppedOrClearedBeforeItsFirstResetItStaysWhereItStands) {
  for (bool cleared : {false, true}) {
    SCOPED_TRACE(cleared ? "SetCleared" : "SetCurrent");
    Time::Reset();
    Scene scene;
    GameObject* parent = scene.CreateGameObject("Parent");
    parent->transform()->localPosition = {0, 5, 0};
    GameObject* go = scene.CreateGameObject("Mover", parent->transform());
    go->transform()->localPosition = {2, 1, 0};
    auto* m = go->AddComponent<Mover>();
    m->delta = {1, 0, 0};
    m->moveToCenterDuration = 0.2f;
    if (cleared)
      m->SetCleared();
    else
      m->SetCurrent();
    ExpectNear(go->transform()->position(), {2, 6, 0});
    scene.Frame(0.1f);
    if (!cleared) ExpectNear(go->transform()->position(), {2, 6, 0});
    // Whatever happens next slides or rests about that place, never about the origin.
    for (int i = 0; i < 10; ++i) scene.Frame(0.1f);
    EXPECT_NEAR(go->transform()->position().y, 6, kEps);
    EXPECT_NEAR(go->transform()->position().x, 2, 1 + kEps);
  }
}

TEST(Mover, SetCurrentSnapsToTheCentreAndStopsUntilTheNextReset) {
  Time::Reset();
  Scene scene;
  GameObject* parent = scene.CreateGameObject("Parent");
  parent->transform()->localPosition = {0, 5, 0};
  Mover* m = MakeMover(scene, {0, 0, 0}, parent->transform());
  m->pingPongDuration = 4;
  scene.Frame(0.1f);
  m->SetCurrent();
  EXPECT_FALSE(m->moving);
  EXPECT_FALSE(m->enabled());
  ExpectNear(m->transform()->position(), {0, 5, 0});  // the centre
  scene.Frame(0.7f);
  ExpectNear(m->transform()->position(), {0, 5, 0});

  // Handed out again elsewhere: slides about its new place.
  m->transform()->SetPosition({2, 5, 0});
  m->OnReset();
  EXPECT_TRUE(m->enabled());
  EXPECT_TRUE(m->moving);
  ExpectNear(m->p1, {1, 0, 0});  // under the parent
  ExpectNear(m->p2, {3, 0, 0});
  EXPECT_FLOAT_EQ(m->startTime, Time::time());
  scene.Frame(0.1f);
  ExpectNear(m->transform()->position(), {2.95f, 5, 0}, 1e-3f);
}

TEST(Mover, SetClearedGlidesToTheCentreOverItsDurationAtTheEndOfEachFrame) {
  Time::Reset();
  Scene scene;
  Mover* m = MakeMover(scene, {0, 0, 0});
  m->delta = {2, 0, 0};
  m->pingPongDuration = 4;  // at +2 from the start
  m->moveToCenterDuration = 0.5f;
  scene.Frame(0.1f);
  ExpectNear(m->transform()->position(), {2, 0, 0});
  m->SetCleared();
  EXPECT_FALSE(m->moving);
  scene.Frame(0.1f);
  ExpectNear(m->transform()->position(), {1.6f, 0, 0});
  scene.Frame(0.1f);
  ExpectNear(m->transform()->position(), {1.2f, 0, 0});
  for (int i = 0; i < 3; ++i) scene.Frame(0.1f);
  ExpectNear(m->transform()->position(), {0, 0, 0});
  scene.Frame(1.3f);  // the slide does not pick up again
  ExpectNear(m->transform()->position(), {0, 0, 0});

  // A reset during the glide wins: the old glide does not drag it back to the old centre.
  m->OnReset();
  m->SetCleared();
  m->transform()->SetPosition({5, 0, 0});
  m->OnReset();
  scene.Frame(0.1f);
  EXPECT_TRUE(m->moving);
  ExpectNear(m->transform()->position(), {6.9f, 0, 0}, 1e-3f);
}

TEST(Mover, APooledCopyHandedOutAgainSlidesAboutItsNewPlace) {
  Time::Reset();
  Scene scene;
  scene.CreateGameObject("Pools")->AddComponent<PoolsManager>();
  GameObject* templ = Resources::TemplateStore().CreateGameObject("MoverTemplate");
  templ->AddComponent<PooledObject>();
  auto* tm = templ->AddComponent<Mover>();
  tm->delta = {1, 0, 0};
  tm->pingPongDuration = 4;

  Mover* a = PoolsManager::InstantiateTemplate(tm, nullptr, {0, 0, 0});
  ASSERT_NE(a, nullptr);
  a->gameObject()->SetActive(true);
  scene.Frame(0.1f);
  ExpectNear(a->transform()->position(), {1, 0, 0});
  a->SetCurrent();
  PoolsManager::ReleaseObject(a->gameObject());

  scene.Frame(0.3f);
  Mover* b = PoolsManager::InstantiateTemplate(tm, nullptr, {0, 7, 0});
  ASSERT_EQ(b, a);
  b->gameObject()->SetActive(true);
  EXPECT_TRUE(b->enabled());
  ExpectNear(b->center, {0, 7, 0});
  scene.Frame(0.0f);
  ExpectNear(b->transform()->position(), {1, 7, 0});
  Resources::TemplateStore().DestroyImmediate(templ);
}

}  // namespace
