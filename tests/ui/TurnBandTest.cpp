// The shipped game scene: the strip at the bottom of the in-game screen is where a drag turns
// the model, all of it and nothing more, and a drag there turns the model as far as it says.
#include <cmath>

#include "GameSceneFixture.h"
#include "core/CoreDef.h"
#include "core/InputController.h"
#include "core/LevelRotator.h"
#include "toolkit/ui/UIUtils.h"
#include "ui/UICoreGame.h"

using namespace Engine;
using game_scene::Find;

namespace {

float AngleBetween(const Quaternion& a, const Quaternion& b) {
  float d = std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2 * std::acos(d));
}

class TurnBand : public GameSceneTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GameSceneTest::SetUp());
    input = Find<InputController>(*scene);
    screen = Find<UICoreGame>(*scene);
    ASSERT_TRUE(input && screen);
  }
  void PlayFirstLevel() {
    if (core->CurrentLevelTemplate) app->Quit();
    Frames(2);
    app->TryStartLevel(app->metaDef->levelsGroups.front()->levels.front());
    for (int i = 0; i < 300 && core->CurrentState() != core->GS_STARTED.get(); ++i) Frames(1);
    ASSERT_EQ(core->CurrentState(), core->GS_STARTED.get());
  }
  // The strip's rectangle in screen pixels.
  UI::Rect BandOnScreen() const {
    auto* rt = dynamic_cast<UI::RectTransform*>(screen->turnBand.get());
    UI::Rect r = rt->CanvasRect();
    const float s = rt->canvas()->EffectiveScaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
  }
  Quaternion Orientation() const { return core->CurrentLevelInstance->transform()->rotation(); }

  InputController* input = nullptr;
  UICoreGame* screen = nullptr;
};

TEST_F(TurnBand, TheStripCoversTheTurningTouchesAndADragThereTurnsTheModelAsFarAsTheFinger) {
  for (Vector2 size : {Vector2(540, 960), Vector2(800, 800)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    Screen::SetSize(int(size.x), int(size.y));
    ASSERT_NO_FATAL_FAILURE(PlayFirstLevel());
    Frames(2);
    ASSERT_TRUE(screen->turnBand->gameObject()->activeInHierarchy());
    const UI::Rect band = BandOnScreen();
    EXPECT_NEAR(band.x, 0, 1);
    EXPECT_NEAR(band.y, 0, 1);
    EXPECT_NEAR(band.width, size.x, 1);
    EXPECT_NEAR(band.height, input->rotateHeight * size.y, 1);
    EXPECT_TRUE(screen->turnHint->activeInHierarchy()) << "a new player is told what the strip does";
    // The strip draws over the band but takes nothing from it.
    for (float x : {0.05f, 0.5f, 0.95f})
      EXPECT_FALSE(Kesto::Toolkit::UI::UIUtils::IsInputBlocked({x * size.x, band.height * 0.5f})) << x;
  }

  // A steady drag of 200 pixels across the strip, held still at its end: the model turns by
  // 200 × degrees per unit / pixels per unit, and no ball is thrown.
  Screen::SetSize(540, 960);
  ASSERT_NO_FATAL_FAILURE(PlayFirstLevel());
  const float y = BandOnScreen().height * 0.5f;
  Input::InjectPointerDown({170, y});
  Frames(1);
  const Quaternion start = Orientation();
  for (int i = 1; i <= 20; ++i) {
    Input::InjectPointerMove({170 + 10.0f * float(i), y});
    Frames(1);
  }
  const float expected = 200 * core->coreDef->manualRotationPerUnit / input->refSize;
  EXPECT_NEAR(AngleBetween(Orientation(), start), expected, 0.5f);
  // Let go while still moving: a short glide, then the model rests.
  Input::InjectPointerUp({370, y});
  Frames(1);
  const Quaternion released = Orientation();
  Frames(180);
  LevelRotator* rotator = core->CurrentLevelInstance->rotator;
  EXPECT_EQ(rotator->lastRotationSpeed, 0);
  EXPECT_LT(AngleBetween(Orientation(), released), expected) << "the glide is shorter than the drag";
  EXPECT_EQ(throws, 0);
}

TEST_F(TurnBand, TheHintGoesOnceThePlayerKnowsTheGame) {
  Frames(2);
  for (const auto& group : app->metaDef->levelsGroups)
    for (const LevelDef& level : group->levels)
      if (app->GetCompletedLevelCount() < screen->turnHintLevels) app->LevelComplete(level.LevelId());
  ASSERT_NO_FATAL_FAILURE(PlayFirstLevel());
  Frames(2);
  EXPECT_TRUE(screen->turnBand->gameObject()->activeInHierarchy()) << "the strip itself stays";
  EXPECT_FALSE(screen->turnHint->activeInHierarchy());
}

}  // namespace
