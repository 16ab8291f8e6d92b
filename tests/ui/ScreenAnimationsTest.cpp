// The shipped screens come and go in about a quarter of a second, take no touch while they
// leave, and the finish screen points at the photo when the player chose the level's colours.
#include "GameSceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "toolkit/ui/UIMenuBase.h"
#include "ui/UIFinish.h"
#include "ui/UISnapshotsManager.h"

namespace {

using namespace game_scene;
using Kesto::Toolkit::UI::UIMenuBase;

class ScreenAnimations : public GameSceneTest {
protected:
  float Alpha(GameObject* go) { return UI::CanvasGroup::Resolve(go).alpha; }
  // Whether a tap on the menu's first button reaches the menu.
  bool TakesTouches(GameObject* menu) {
    auto* button = menu->GetComponentInChildren<UI::Button>(false);
    if (!button) return false;
    auto hits = UI::EventSystem::RaycastAll(Centre(button->gameObject()));
    if (hits.empty()) return false;
    for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
      if (t->gameObject() == menu) return true;
    return false;
  }
  UIFinish* Finished() {
    app->CompleteLevel();
    UIFinish* finish = Find<UIFinish>(*scene);
    for (int i = 0; i < 600 && !(finish && finish->gameObject()->activeInHierarchy()); ++i) Frames(1);
    return finish;
  }
};

TEST_F(ScreenAnimations, EveryScreenFadesInAndOutAndTakesNoTouchWhileLeaving) {
  Frames(2);
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  for (const char* name : {"MainMenu", "CoreGame", "FinishScreen", "ShareScreen", "RatePopup", "ArHelpPopup",
                           "LockedLevelPopup"}) {
    SCOPED_TRACE(name);
    GameObject* go = FindNamed(*scene, name);
    ASSERT_TRUE(go);
    auto* menu = go->GetComponent<UIMenuBase>();
    ASSERT_TRUE(menu && menu->animator) << "every screen has its show and hide";
    for (Transform* t = go->transform()->parent(); t; t = t->parent()) t->gameObject()->SetActive(true);
    if (go->activeSelf()) {  // shown already (the level's screen): start from hidden
      menu->DisableNow();
      Frames(1);
    }

    menu->Show();
    EXPECT_LT(Alpha(go), 0.2f) << "it comes in, it does not pop up whole";
    Frames(6);  // 0.1 s
    EXPECT_GT(Alpha(go), 0.2f);
    EXPECT_LT(Alpha(go), 1.0f);
    Frames(24);  // 0.5 s in all
    EXPECT_FLOAT_EQ(Alpha(go), 1.0f);
    EXPECT_TRUE(TakesTouches(go));

    menu->Hide();
    EXPECT_FALSE(TakesTouches(go)) << "a leaving screen takes no touch";
    Frames(6);
    EXPECT_TRUE(go->activeSelf()) << "it fades out";
    EXPECT_LT(Alpha(go), 1.0f);
    Frames(24);
    EXPECT_FALSE(go->activeSelf()) << "and is gone once faded";
  }
}

// While the finish screen is up the level's header and turning band step aside; they are back
// with the next level.
TEST_F(ScreenAnimations, TheFinishScreenCoversTheInGameScreenAndPromotesThePhotoOfRecolouredLevels) {
  Frames(2);
  GameObject* coreGame = FindNamed(*scene, "CoreGame");
  for (bool recoloured : {false, true}) {
    SCOPED_TRACE(recoloured);
    ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
    Frames(30);
    EXPECT_FLOAT_EQ(Alpha(coreGame), 1.0f);
    if (recoloured) core->ChangeColorGroup(core->CurrentLevelInstance->colorGroups.front().get());
    UIFinish* finish = Finished();
    ASSERT_TRUE(finish && finish->gameObject()->activeInHierarchy());
    GameObject* tip = finish->transform()->Find("Panel/PhotoTip")->gameObject();
    Transform* snap = finish->transform()->Find("Panel/SnapButton");
    bool tipShown = false;
    float biggest = 0;
    for (int i = 0; i < 120; ++i) {  // 2 s
      Frames(1);
      tipShown = tipShown || tip->activeInHierarchy();
      biggest = std::max(biggest, snap->localScale.x);
    }
    EXPECT_EQ(finish->animator->GetCurrentStateName() == "PromotingPhoto", recoloured);
    EXPECT_EQ(tipShown, recoloured);
    EXPECT_EQ(biggest > 1.05f, recoloured) << "the photo button pulses";
    EXPECT_LT(Alpha(coreGame), 0.01f) << "the level's header is out of the way";
    EXPECT_FALSE(TakesTouches(coreGame));
    Frames(180);
    EXPECT_FALSE(tip->activeInHierarchy()) << "the promotion ends by itself";

    finish->Continue();
    for (int i = 0; i < 120 && finish->gameObject()->activeSelf(); ++i) Frames(1);
    EXPECT_FALSE(finish->gameObject()->activeSelf());
  }
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  Frames(30);
  EXPECT_FLOAT_EQ(Alpha(coreGame), 1.0f) << "a new level brings the header back";
  EXPECT_TRUE(TakesTouches(coreGame));
}

// In any window shape the finished model stands whole between "Well done!" and the panel (the
// camera steps back and aside as far as needed), a portrait phone keeps its view nearly as it
// was, and the next level is played from the camera's own place.
TEST_F(ScreenAnimations, TheFinishScreenFramesTheModelBetweenTheTitleAndThePanel) {
  Frames(2);
  struct Case {
    int w, h;
    bool portrait;
  };
  for (const Case& c : {Case{720, 1280, true}, Case{900, 900, false}, Case{1280, 720, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Screen::SetSize(c.w, c.h);
    ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
    Frames(30);
    Camera* cam = core->cam.get();
    ASSERT_TRUE(cam);
    const Vector3 home = cam->transform()->position();
    UIFinish* finish = Finished();
    ASSERT_TRUE(finish && finish->gameObject()->activeInHierarchy());
    Frames(60);  // the title has popped and the panel risen
    auto rect = [](Transform* t) {
      auto* rt = dynamic_cast<UI::RectTransform*>(t);
      const float s = rt->canvas()->EffectiveScaleFactor();
      const UI::Rect r = rt->CanvasRect();
      return UI::Rect{r.x * s, r.y * s, r.width * s, r.height * s};
    };
    const UI::Rect title = rect(finish->transform()->Find("Title/Label")), panel = rect(finish->transform()->Find("Panel"));
    float y0 = INFINITY, y1 = -INFINITY, x0 = INFINITY, x1 = -INFINITY;
    for (const Vector3& p : UISnapshotsManager::ModelPoints(*core->CurrentLevelInstance, *cam)) {
      const Vector3 v = cam->WorldToViewportPoint(p);
      x0 = std::min(x0, v.x * float(c.w)), x1 = std::max(x1, v.x * float(c.w));
      y0 = std::min(y0, v.y * float(c.h)), y1 = std::max(y1, v.y * float(c.h));
    }
    EXPECT_GT(y0, panel.y + panel.height) << "the panel covers the model's foot";
    EXPECT_LT(y1, title.y) << "the model reaches into the title";
    EXPECT_GT(x0, 0);
    EXPECT_LT(x1, float(c.w));
    EXPECT_GT(y1 - y0, 0.15f * float(c.h)) << "the model is still a picture, not a speck";
    const float moved = glm::length(cam->transform()->position() - home);
    if (c.portrait) {
      EXPECT_LT(moved, 0.3f) << "a phone held upright keeps its view";
    }

    finish->Continue();
    for (int i = 0; i < 120 && finish->gameObject()->activeSelf(); ++i) Frames(1);
    EXPECT_EQ(cam->transform()->position(), home) << "the camera is back for the next level";
  }
}

}  // namespace
