// The back key (Escape, the phone's back button) in the shipped game scene: it closes the top
// popup, leaves AR, leaves a level for the gallery, continues from the finish screen and closes
// the settings drawer; a tap outside the open drawer closes it instead of starting a level.
#include "GameSceneFixture.h"
#include "ar/ARDirector.h"
#include "engine/ui/Button.h"
#include "ui/UIFinish.h"
#include "ui/UIMainMenu.h"
#include "ui/UIMenu.h"

namespace {

using namespace game_scene;

class BackKey : public GameSceneTest {
protected:
  void Back() {
    Input::InjectKeyDown(KeyCode::Escape);
    Frames(1);
    Input::InjectKeyUp(KeyCode::Escape);
    Frames(2);
  }
  template <class T>
  T* Get() {
    T* c = nullptr;
    for (GameObject* root : scene->RootObjects())
      if ((c = root->GetComponentInChildren<T>(true))) break;
    return c;
  }
  bool InLevel() const { return core->CurrentState() && core->CurrentState() != core->GS_OFF.get(); }
  bool Shown(Component* c) { return c && c->gameObject()->activeInHierarchy(); }
  bool WaitFor(const std::function<bool()>& ready, int frames = 600) {
    for (int i = 0; i < frames && !ready(); ++i) Frames(1);
    return ready();
  }
};

TEST_F(BackKey, LeavesArThenTheLevelAndClosesTheTopPopupFirst) {
  Frames(2);
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  auto* gallery = Get<UIMainMenu>();
  auto* director = Get<ARDirector>();
  ASSERT_TRUE(gallery && director);

  // A popup over the level goes first, alone.
  GameObject* help = FindNamed(*scene, "ArHelpPopup");
  ASSERT_TRUE(help);
  help->GetComponent<UIMenu>()->Show();
  Frames(1);
  Back();
  Frames(30);  // its hide plays
  EXPECT_FALSE(help->activeSelf());
  EXPECT_TRUE(Playing());

  // AR goes next, the level stays.
  director->StartAr();
  ASSERT_TRUE(WaitFor([&] { return director->IsArOn(); }));
  Back();
  EXPECT_FALSE(director->IsArOn());
  EXPECT_TRUE(Playing());

  // Then the level: back in the gallery.
  Back();
  EXPECT_TRUE(WaitFor([&] { return Shown(gallery); }));
  EXPECT_FALSE(InLevel());
}

TEST_F(BackKey, ContinuesFromTheFinishScreenOnce) {
  Frames(2);
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  auto* finish = Get<UIFinish>();
  auto* gallery = Get<UIMainMenu>();
  // During the winning spin the key does nothing: the level is not recorded yet.
  app->CompleteLevel();
  Frames(2);
  ASSERT_EQ(core->CurrentState(), core->GS_LEVEL_ENDING.get());
  Back();
  EXPECT_TRUE(InLevel());
  ASSERT_TRUE(WaitFor([&] { return Shown(finish); }));
  Back();
  EXPECT_TRUE(WaitFor([&] { return Shown(gallery) && !Shown(finish); }));
  EXPECT_EQ(app->GetCompletedLevelCount(), 1);
  EXPECT_EQ(app->GetCurrencies(), app->metaDef->levelCurrencyReward) << "credited once";
}

TEST_F(BackKey, ClosesTheSettingsDrawerAndATapOutsideItStartsNothing) {
  // A returning player sees the gallery.
  Frames(2);
  ASSERT_NO_FATAL_FAILURE(EnsurePlaying());
  app->CompleteLevel();
  auto* gallery = Get<UIMainMenu>();
  auto* finish = Get<UIFinish>();
  ASSERT_TRUE(WaitFor([&] { return Shown(finish); }));
  finish->Continue();
  ASSERT_TRUE(WaitFor([&] { return Shown(gallery); }));
  Frames(120);  // the gem icons land

  UI::Button* cog = nullptr;
  if (GameObject* go = FindNamed(*scene, "SettingsButton")) cog = go->GetComponent<UI::Button>();
  ASSERT_TRUE(cog);
  Tap(Centre(cog->gameObject()));
  ASSERT_TRUE(gallery->settingsMenuOn);
  Back();
  EXPECT_FALSE(gallery->settingsMenuOn);
  EXPECT_TRUE(Shown(gallery)) << "the key closed the drawer, not the gallery";

  // Open again; a tap on the second level's tile, outside the drawer, only closes it.
  Tap(Centre(cog->gameObject()));
  ASSERT_TRUE(gallery->settingsMenuOn);
  ASSERT_GE(gallery->levelSlots.size(), 2u);
  const Vector2 tile = Centre(gallery->levelSlots[1]->gameObject());
  Tap(tile);
  Frames(30);
  EXPECT_FALSE(gallery->settingsMenuOn);
  EXPECT_FALSE(InLevel()) << "the tile behind the drawer started its level";
  // With the drawer closed, the same tap starts it.
  Tap(tile);
  EXPECT_TRUE(WaitFor([&] { return InLevel(); }, 120));
}

}  // namespace
