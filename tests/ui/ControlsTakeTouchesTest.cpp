// The shipped game scene while a level is played: a tap on any control, or anywhere on an open
// popup, belongs to the interface and throws no paint ball at the model behind it.
#include "GameSceneFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "ui/UIFinish.h"
#include "ui/UIRate.h"

namespace {

using namespace game_scene;

class ControlsTakeTouches : public GameSceneTest {};

TEST_F(ControlsTakeTouches, NoTapOnAControlOrAnOpenPopupThrows) {
  Frames(2);  // a new player is put in the first level
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  // The count works: a tap on the model throws. The first throw also brings out the colour
  // tiles, whose buttons are then tapped with the rest.
  Tap({270, 480});
  ASSERT_EQ(throws, 1);
  Frames(30);

  std::vector<Ref<GameObject>> controls;
  for (GameObject* root : scene->RootObjects())
    root->VisitHierarchy(true, [&](const GameObject* cgo) {
      auto* go = const_cast<GameObject*>(cgo);
      if (go->GetComponent<UI::Button>() || go->GetComponent<UI::Toggle>() || go->GetComponent<UI::InputField>())
        controls.push_back(go);
      return true;
    });
  ASSERT_GT(controls.size(), 20u);

  // Each control is brought on screen with everything above it (as its screen or popup would
  // be) and tapped in its middle while the level plays.
  int tapped = 0;
  for (size_t i = 0; i < controls.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
    // Controls made at run time (the colour tiles) may be gone with a restarted level.
    Ref<GameObject> control = controls[i];
    if (!control) continue;
    const std::string name = control->name + " under " +
                             (control->transform()->parent() ? control->transform()->parent()->gameObject()->name : "");
    SCOPED_TRACE(name);
    std::vector<GameObject*> opened;
    for (Transform* t = control->transform(); t; t = t->parent())
      if (!t->gameObject()->activeSelf()) opened.push_back(t->gameObject());
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->SetActive(true);
    Frames(1);
    const Vector2 at = control ? Centre(control.get()) : Vector2(-1, -1);
    if (at.x >= 0 && at.y >= 0 && at.x < float(Screen::width()) && at.y < float(Screen::height())) {
      const int before = throws;
      Tap(at);
      EXPECT_EQ(throws, before) << "a tap at (" << at.x << ", " << at.y << ") threw a ball";
      ++tapped;
    }
    for (GameObject* go : opened)
      if (go) go->SetActive(false);
    Frames(1);
  }
  EXPECT_GT(tapped, 20);

  // An open popup takes every tap on it, its dimmed backdrop included.
  for (const char* popupName : {"ArHelpPopup", "RatePopup", "ShareScreen", "LockedLevelPopup"}) {
    SCOPED_TRACE(popupName);
    ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
    GameObject* popup = FindNamed(*scene, popupName);
    ASSERT_TRUE(popup);
    std::vector<GameObject*> opened;
    for (Transform* t = popup->transform(); t; t = t->parent())
      if (!t->gameObject()->activeSelf()) opened.push_back(t->gameObject());
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->SetActive(true);
    Frames(1);
    const float w = float(Screen::width()), h = float(Screen::height());
    for (Vector2 at : {Vector2(w * 0.1f, h * 0.3f), Vector2(w * 0.9f, h * 0.7f), Vector2(w * 0.5f, h * 0.95f)}) {
      // Only where the popup itself lies: a tap it never saw proves nothing.
      bool onPopup = false;
      for (const UI::RaycastResult& hit : UI::EventSystem::RaycastAll(at))
        for (Transform* t = hit.gameObject->transform(); t; t = t->parent())
          if (t->gameObject() == popup) onPopup = true;
      if (!onPopup) continue;
      const int before = throws;
      Tap(at);
      EXPECT_EQ(throws, before) << "a tap at (" << at.x << ", " << at.y << ") went through";
      if (!Playing()) break;  // the popup's own click closed the level (the locked-level popup closes)
    }
    for (GameObject* go : opened)
      if (go && go != popup->transform()->root()->gameObject()) go->SetActive(false);
    popup->SetActive(false);
    Frames(1);
  }
}

// The rating popup comes over the finish screen: its buttons are the top-most thing under a
// finger, in a tall window and in a square one.
TEST_F(ControlsTakeTouches, TheRatingPopupLiesOverTheFinishScreen) {
  for (Vector2 size : {Vector2(540, 960), Vector2(800, 800)}) {
    Screen::SetSize(int(size.x), int(size.y));
    Frames(2);
    auto* finish = Find<UIFinish>(*scene);
    ASSERT_TRUE(finish && finish->uiRate);
    finish->Show();
    finish->uiRate->Show();
    Frames(30);
    for (const char* buttonName : {"RateButton", "NoButton"}) {
      SCOPED_TRACE(std::string(buttonName) + " at " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
      GameObject* button = nullptr;
      finish->uiRate->gameObject()->VisitHierarchy(true, [&](const GameObject* cgo) {
      auto* go = const_cast<GameObject*>(cgo);
        if (go->name == buttonName) button = go;
        return !button;
      });
      ASSERT_TRUE(button);
      auto hits = UI::EventSystem::RaycastAll(Centre(button));
      ASSERT_FALSE(hits.empty());
      bool belongs = false;
      for (Transform* t = hits.front().gameObject->transform(); t; t = t->parent())
        if (t->gameObject() == button) belongs = true;
      EXPECT_TRUE(belongs) << "covered by " << hits.front().gameObject->name;
    }
    finish->uiRate->Hide();
    Frames(2);
  }
}

}  // namespace
