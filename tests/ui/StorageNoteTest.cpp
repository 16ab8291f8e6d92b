// The settings drawer of the shipped game scene says when the platform may clear the progress
// (a browser that refused the page persistent storage), and only then; the drawer grows to
// hold the line and shrinks back.
#include "GameSceneFixture.h"
#include "toolkit/ui/TextWrapper.h"
#include "ui/UIMainMenu.h"

namespace {

using namespace game_scene;

class StorageNote : public GameSceneTest {
protected:
  void TearDown() override {
    Application::SetStorageMayBeCleared(false);
    GameSceneTest::TearDown();
  }
};

TEST_F(StorageNote, ShownInTheDrawerOnlyWhileStorageMayBeCleared) {
  Frames(2);
  app->Quit();  // from the first level to the gallery
  Frames(30);
  UIMainMenu* menu = Find<UIMainMenu>(*scene);
  ASSERT_TRUE(menu && menu->storageNote && menu->settingsMenuAnim);
  GameObject* note = menu->storageNote.get();
  auto* drawer = dynamic_cast<UI::RectTransform*>(menu->settingsMenuAnim->transform());
  auto* line = dynamic_cast<UI::RectTransform*>(note->transform());
  ASSERT_TRUE(drawer && line);
  const float closedHeight = drawer->sizeDelta.y;

  menu->ToggleMenu(true);
  Frames(2);
  EXPECT_FALSE(note->activeInHierarchy()) << "the desktop keeps its files";
  EXPECT_EQ(drawer->sizeDelta.y, closedHeight);
  menu->ToggleMenu(false);

  Application::SetStorageMayBeCleared(true);
  for (int open = 0; open < 2; ++open) {  // opened twice: the drawer grows once
    menu->ToggleMenu(true);
    Frames(2);
    EXPECT_TRUE(note->activeInHierarchy());
    EXPECT_EQ(drawer->sizeDelta.y, closedHeight + line->sizeDelta.y);
    menu->ToggleMenu(false);
  }
  auto* label = note->GetComponent<TextWrapper>();
  ASSERT_TRUE(label);
  EXPECT_NE(label->text().find("clear your progress"), std::string::npos) << label->text();
  // The note sits between the toggles and the version, inside the grown drawer.
  const UI::Rect noteRect = line->CanvasRect(), drawerRect = drawer->CanvasRect();
  EXPECT_GE(noteRect.min().y, drawerRect.min().y);
  EXPECT_LE(noteRect.max().y, drawerRect.max().y);
  const UI::Rect versionRect = dynamic_cast<UI::RectTransform*>(menu->version->transform())->CanvasRect();
  EXPECT_TRUE(noteRect.max().y <= versionRect.min().y + 1 || noteRect.min().y >= versionRect.max().y - 1)
      << "the note and the version overlap";

  Application::SetStorageMayBeCleared(false);
  menu->ToggleMenu(true);
  Frames(2);
  EXPECT_FALSE(note->activeInHierarchy());
  EXPECT_EQ(drawer->sizeDelta.y, closedHeight);
}

}  // namespace
