#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "CoreGameFixture.h"
#include "core/CoreDef.h"
#include "core/LevelRotator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/ui/UIUtils.h"

using namespace Engine;

namespace {

// How far apart two orientations are, in degrees.
float AngleBetween(const Quaternion& a, const Quaternion& b) {
  float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2 * std::acos(d));
}

class LevelRotatorTest : public ::testing::Test {
protected:
  static constexpr float kStep = 0.02f;
  std::unique_ptr<Scene> scene;
  std::shared_ptr<CoreDef> def = std::make_shared<CoreDef>();
  LevelRotator* rotator = nullptr;

  void SetUp() override {
    scene.reset();
    Time::Reset();
    scene = std::make_unique<Scene>();
    def->manualRotationPerUnit = 200;
    def->freeRotationMaxSpeed = 180;
    def->freeRotationDeceleration = 4;
    def->endLevelRotationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    rotator = scene->CreateGameObject("Level")->AddComponent<LevelRotator>();
    rotator->Setup(def);
    Time::state().deltaTime = kStep;  // drag steps read the frame duration
  }
  Quaternion Orientation() const { return rotator->transform()->rotation(); }
  // One drag: a start at `from`, then one held step per entry of `positions`.
  void Drag(float from, const std::vector<float>& positions) {
    rotator->ManualRotate(from, true);
    for (float x : positions) rotator->ManualRotate(x, false);
  }
};

struct TapCase {
  const char* name;
  float previousDragEnd;  // NaN: this is the level's first touch
  float at;
};

// A touch in the band lifted before any drag step: it neither turns the model nor changes its
// spin, wherever the previous drag ended.
TEST_F(LevelRotatorTest, ATapInTheBandLeavesTheSpinAsItWas) {
  const float none = std::numeric_limits<float>::quiet_NaN();
  const TapCase cases[] = {
      {"first touch near the centre", none, 0.001f},
      {"first touch far out", none, 0.1f},
      {"near the previous drag's last position", 0.3f, 0.2999f},
      {"far from the previous drag's last position", 0.3f, -0.4f},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (!std::isnan(c.previousDragEnd)) {
      Drag(c.previousDragEnd, {c.previousDragEnd});
      rotator->FreeRotation();
    }
    rotator->lastRotationSpeed = 12;  // the spin it had before the tap
    const Quaternion before = Orientation();
    rotator->ManualRotate(c.at, true);
    rotator->FreeRotation();  // lifted in the next frame, without a held step
    EXPECT_EQ(rotator->lastRotationSpeed, 12);
    EXPECT_FALSE(rotator->manualRotation);
    EXPECT_LT(AngleBetween(Orientation(), before), 1e-3f);
  }
}

struct FlingCase {
  const char* name;
  std::vector<std::pair<int, float>> steps;  // (count, position change per step)
  float speed;
};

TEST_F(LevelRotatorTest, TheFlingAveragesTheLastTwentyStepsStillOnesCountingAsZero) {
  const FlingCase cases[] = {
      {"moving only", {{5, 0.01f}}, -100},  // 2 degrees a step against the finger
      {"then held as long", {{5, 0.01f}, {5, 0}}, -50},
      {"then held for 15 steps", {{5, 0.01f}, {15, 0}}, -25},
      {"held for 20 steps: stops", {{5, 0.01f}, {20, 0}}, 0},
      {"older steps drop out of the ring", {{10, 0.01f}, {20, -0.005f}}, 50},
  };
  for (const FlingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<float> positions;
    float x = 0;
    for (auto [count, dx] : c.steps)
      for (int i = 0; i < count; ++i) positions.push_back(x += dx);
    Drag(0, positions);
    EXPECT_TRUE(rotator->manualRotation);
    rotator->FreeRotation();
    EXPECT_NEAR(rotator->lastRotationSpeed, c.speed, 0.05f);
  }
}

struct GlideCase {
  const char* name;
  int steps;
  float dx;          // drag position change per step
  float flingSpeed;  // the averaged speed the release measures, degrees per second
};

// With a glide time a fling turns the model about its speed × the glide time further and then
// rests at exactly 0; the level's own spin from its set-up still only slows.
TEST_F(LevelRotatorTest, AFlingGlidesAShortWayAndComesToRest) {
  const GlideCase cases[] = {
      {"a slow drag to the right", 20, 0.002f, -20},   // 0.4 degrees a step
      {"a quick drag to the left", 10, -0.01f, 100},
      {"a flick beyond the bound", 4, 0.05f, -180},  // 500 degrees a second, clamped
  };
  for (const GlideCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    def->freeRotationGlideTime = 0.15f;
    std::vector<float> positions;
    for (int i = 1; i <= c.steps; ++i) positions.push_back(c.dx * float(i));
    Drag(0, positions);
    rotator->FreeRotation();
    EXPECT_NEAR(rotator->lastRotationSpeed, c.flingSpeed, 0.05f);
    const Quaternion released = Orientation();
    for (int i = 0; i < 100; ++i) scene->Frame(kStep);  // two seconds
    EXPECT_EQ(rotator->lastRotationSpeed, 0);
    const float glide = AngleBetween(Orientation(), released);
    EXPECT_NEAR(glide, std::fabs(c.flingSpeed) * 0.15f, std::fabs(c.flingSpeed) * 0.15f * 0.2f);
    const Quaternion rested = Orientation();
    scene->Frame(kStep);
    EXPECT_LT(AngleBetween(Orientation(), rested), 1e-4f);
  }

  SetUp();
  def->freeRotationGlideTime = 0.15f;
  def->defaultFreeRotationSpeed = 30;
  rotator->Setup(def);
  for (int i = 0; i < 50; ++i) scene->Frame(kStep);
  EXPECT_NEAR(rotator->lastRotationSpeed, 26, 1e-3f) << "a second at 4 degrees per second squared";
}

TEST_F(LevelRotatorTest, DragStepsTurnAgainstTheFingerAndReleaseWithoutADragChangesNothing) {
  Drag(0, {0.05f, 0.1f});  // 20 degrees to the right in all
  EXPECT_LT(AngleBetween(Orientation(), AngleAxis(-20, {0, 1, 0})), 1e-2f);
  rotator->FreeRotation();
  rotator->lastRotationSpeed = 33;
  rotator->FreeRotation();
  EXPECT_EQ(rotator->lastRotationSpeed, 33);
}

TEST_F(LevelRotatorTest, TheFreeSpinNeverRestsAtZero) {
  def->freeRotationDeceleration = 1;
  rotator->lastRotationSpeed = 0.05f;
  std::vector<float> speeds;
  for (int i = 0; i < 4; ++i) {
    scene->Frame(0.1f);
    speeds.push_back(rotator->lastRotationSpeed);
  }
  for (size_t i = 0; i < speeds.size(); ++i) EXPECT_NEAR(speeds[i], i % 2 ? 0.05f : -0.05f, 1e-6f);

  rotator->lastRotationSpeed = 0;  // 0 counts as positive
  scene->Frame(0.1f);
  EXPECT_NEAR(rotator->lastRotationSpeed, -0.1f, 1e-6f);
}

TEST_F(LevelRotatorTest, TheFreeSpinPausesDuringADragAndStopsWhenDisabled) {
  rotator->lastRotationSpeed = 90;
  rotator->manualRotation = true;
  scene->Frame(0.1f);
  EXPECT_LT(AngleBetween(Orientation(), IdentityRotation()), 1e-3f);
  rotator->manualRotation = false;
  scene->Frame(0.1f);
  EXPECT_NEAR(AngleBetween(Orientation(), IdentityRotation()), 9, 1e-2f);
  const Quaternion turned = Orientation();
  rotator->SetEnabled(false);
  scene->Frame(0.1f);
  EXPECT_LT(AngleBetween(Orientation(), turned), 1e-3f);
}

TEST_F(LevelRotatorTest, AnInstantEndSpinSetsATiltedLevelUprightAtOnce) {
  rotator->transform()->SetRotation(EulerToQuaternion({30, 40, 10}));
  int done = 0;
  rotator->End([&] { ++done; }, 180);
  EXPECT_EQ(done, 1);
  EXPECT_LT(AngleBetween(Orientation(), AngleAxis(540, {0, 1, 0})), 1e-2f);
}

TEST_F(LevelRotatorTest, TheEndSpinEasesUprightFromTheCurrentYAngleWhileDisabled) {
  def->endLevelRotationDuration = 1;
  rotator->transform()->SetRotation(EulerToQuaternion({30, 40, 10}));
  rotator->SetEnabled(false);  // as the level does just before
  int done = 0;
  rotator->End([&] { ++done; }, 180);
  EXPECT_LT(AngleBetween(Orientation(), AngleAxis(40, {0, 1, 0})), 1e-2f);
  for (int i = 0; i < 5; ++i) scene->Frame(0.1f);
  // Halfway from 40 to 540, the positive way round.
  EXPECT_LT(AngleBetween(Orientation(), AngleAxis(290, {0, 1, 0})), 0.1f);
  EXPECT_EQ(done, 0);
  for (int i = 0; i < 6; ++i) scene->Frame(0.1f);
  EXPECT_EQ(done, 1);
  EXPECT_LT(AngleBetween(Orientation(), AngleAxis(540, {0, 1, 0})), 1e-2f);
}

// The touch reader in the real game set-up.
class TouchInputTest : public ::testing::Test {
protected:
  CoreGameWorld w;
  int throws = 0;
  void SetUp() override {
    w.core->Warmup(w.levelTemplate, nullptr);
    w.core->Go();
    w.core->onThrowBall.AddListener([this] { ++throws; });
  }
  void TearDown() override { Kesto::Toolkit::UI::UIUtils::SetBlockTest(nullptr); }
  LevelRotator* rotator() { return w.core->CurrentLevelInstance->rotator; }
  Quaternion Orientation() { return w.core->CurrentLevelInstance->transform()->rotation(); }
  void Touch(Vector2 from, Vector2 to) {
    Input::InjectPointerDown(from);
    w.Frames(1);
    for (int i = 1; i <= 5; ++i) {
      Input::InjectPointerMove(from + (to - from) * (float(i) / 5));
      w.Frames(1);
    }
    Input::InjectPointerUp(to);
    w.Frames(1);
  }
};

TEST_F(TouchInputTest, ATouchThatBeginsOnABlockingElementIsIgnoredToItsEnd) {
  Kesto::Toolkit::UI::UIUtils::SetBlockTest([](const Vector2& p) { return p.x < 100; });
  Touch({50, 600}, {270, 600});  // starts on the element, moves off it over the model
  Touch({50, 50}, {270, 50});    // the same in the rotation band
  EXPECT_EQ(throws, 0);
  EXPECT_FALSE(w.core->isthrowing);
  EXPECT_FALSE(w.input->downValid);
  EXPECT_EQ(rotator()->validHistoryCount, 0);

  w.def->autoThrow = false;
  Touch({270, 600}, {270, 600});  // off the element: throws as usual
  EXPECT_EQ(throws, 1);
}

TEST_F(TouchInputTest, AQuickTapInTheBandDoesNotFlingTheModel) {
  const Quaternion before = Orientation();
  Input::InjectPointerDown({520, 40});  // far right in the band
  w.Frames(1);
  Input::InjectPointerUp({520, 40});
  w.Frames(1);
  w.Frames(58);
  // The level's own slow spin only (20 degrees a second, slowing): no fling at the speed bound.
  EXPECT_LT(AngleBetween(Orientation(), before), 20);
  EXPECT_LE(std::fabs(rotator()->lastRotationSpeed), 20);
}

TEST_F(TouchInputTest, OnceTheLevelHasEndedEveryTouchTurnsTheModelAndFlingsDoNothing) {
  w.def->endLevelRotationDuration = 0;
  w.core->CompleteLevel();
  ASSERT_EQ(w.core->CurrentState(), w.core->GS_LEVEL_ENDED.get());
  const Quaternion before = Orientation();
  Touch({200, 700}, {300, 700});  // high up, where a touch would throw during play
  EXPECT_EQ(throws, 0);
  const Quaternion after = Orientation();
  EXPECT_NEAR(AngleBetween(after, before), 200 * 100 / w.input->refSize, 0.1f);
  w.Frames(30);
  EXPECT_LT(AngleBetween(Orientation(), after), 1e-3f);
}

}  // namespace
