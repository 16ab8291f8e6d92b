/*
 * Drives menu screens at two levels. The fixture runs the real game core and application
 * controller and checks which of three screens is active as a level starts, ends and is quit,
 * recording show events in a shared log. The plain tests build bare scenes by hand to check one
 * showable or one number popup alone. Throughout, objects whose components need references are
 * kept inactive until those are assigned, because activation is what starts them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "ShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "shell/AppController.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UIMenusController.h"
#include "ui/UIIntParamPopup.h"
#include "ui/UIMenu.h"
#include "ui/UIRootController.h"
#include "ui/UIShowable.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::UI::UIMenusController;

namespace {

// Adds only a counter to the real menu, so the test can tell that setup ran exactly once and not
// merely that it ran.
class CountingMenu : public UIMenu {
public:
  int setups = 0;
  void OnSetup() override { ++setups; }
};

// The real core and shell (a new player on a fresh data directory) with the three main screens
// under a root controller, as the game scene wires them.
class RootControllerTest : public ::testing::Test {
protected:
  // The shell comes first because the root controller needs the application controller. By now the
  // player member has already pointed the data folder at a scratch directory, so the saved record
  // the shell uses is a new player's.
  void SetUp() override {
    app = AddShell(world, OneLevelMeta(world));

    Engine::GameObject* ui = world.scene->CreateGameObject("UI");
    ui->SetActive(false);
    ui->AddComponent<UIMenusController>();
    root = ui->AddComponent<UIRootController>();
    root->appController = app;
    for (const char* name : {"Main", "Core", "Finish"}) {
      auto* menu = world.scene->CreateGameObject(name, ui->transform())->AddComponent<CountingMenu>();
      // Only shows are logged, under the name the menu passes, such as "show Core". Hiding leaves
      // no entry, so the tests read it from Active() instead.
      menu->onShow.AddListener([this](std::string n) { log.push_back("show " + n); });
      menus.push_back(menu);
    }
    root->mainMenu = menus[0];
    root->coreGame = menus[1];
    root->finish = menus[2];
    // Activation comes last: the root finds its controller and all three menus in place, sets the
    // menus up and leaves them hidden, before a single frame has run.
    ui->SetActive(true);
  }

  // The flags follow creation order: main, core, finish. So {false, true, true} means the finish
  // screen lies over the in-game one. Each menu's own flag is read, whatever its parent's state.
  std::vector<bool> Active() const {
    std::vector<bool> out;
    for (auto* m : menus) out.push_back(m->gameObject()->activeSelf());
    return out;
  }

  CoreGameWorld world;
  NewPlayerData player{"rootui"};
  AppController* app = nullptr;
  UIRootController* root = nullptr;
  std::vector<CountingMenu*> menus;
  std::vector<std::string> log;
};

TEST_F(RootControllerTest, InGameScreenAloneWhilePlayingFinishOverItThenTheGalleryAlone) {
  for (auto* m : menus) {
    EXPECT_EQ(m->setups, 1);
    EXPECT_EQ(m->appController.get(), app);
  }
  EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));

  world.Frames(3);  // a new player is put in the first level
  ASSERT_EQ(world.core->CurrentLevelTemplate.get(), world.levelTemplate);
  EXPECT_EQ(log, (std::vector<std::string>{"show Core"}));
  EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));

  app->CompleteLevel();
  ASSERT_TRUE(world.RunUntil([&] { return world.core->CurrentState() == world.core->GS_LEVEL_ENDED.get(); }, 5));
  EXPECT_EQ(Active(), (std::vector<bool>{false, true, true}));

  // Emptied so that the next check sees only what Quit causes, without the shows from playing and
  // finishing the level.
  log.clear();
  app->Quit();
  EXPECT_EQ(log, (std::vector<std::string>{"show Main"}));
  EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));
  auto* controller = root->GetComponent<UIMenusController>();
  // Quitting must also take the in-game and finish screens off the stack, not just deactivate
  // them; a leftover entry would make the size 2 or 3.
  ASSERT_EQ(controller->popupStack.size(), 1u);
  EXPECT_EQ(controller->popupStack[0].get(), menus[0]);
}

TEST(UIShowableTest, WithoutAnimatorShowsAndHidesItsObjectWithOneSetsSpeedAndBool) {
  Engine::Time::Reset();
  Engine::Scene scene;
  auto* plain = scene.CreateGameObject("Plain")->AddComponent<UIShowable>();
  plain->SetVisible(false, 1);
  EXPECT_FALSE(plain->gameObject()->activeSelf());
  plain->SetVisible(true, 1);
  EXPECT_TRUE(plain->gameObject()->activeSelf());

  auto* animated = scene.CreateGameObject("Animated")->AddComponent<UIShowable>();
  auto* anim = animated->gameObject()->AddComponent<Engine::Animator>();
  // One bool parameter and no states is enough: the test reads back what SetVisible wrote, and no
  // animation is there to switch the object off.
  auto controller = std::make_shared<Engine::AnimatorController>();
  Engine::AnimatorControllerParameter visible;
  visible.name = "IsVisible";
  visible.type = Engine::AnimatorControllerParameterType::Bool;
  controller->parameters.push_back(visible);
  anim->controller = controller;
  animated->animator = anim;
  animated->SetVisible(true, 2.5f);
  EXPECT_TRUE(anim->GetBool("IsVisible"));
  EXPECT_EQ(anim->speed, 2.5f);
  animated->SetVisible(false, 1);
  EXPECT_FALSE(anim->GetBool("IsVisible"));
  EXPECT_TRUE(animated->gameObject()->activeSelf());  // the animation hides it
}

TEST(UIIntParamPopupTest, ShowsTheLocalizedFormatWithTheNumber) {
  using namespace Kesto::Toolkit::Localization;
  Engine::Time::Reset();
  Engine::Scene scene;
  auto locale = std::make_shared<LocaleDef>();
  locale->language = SystemLanguage::English;
  locale->keys.Add("more_levels", "Complete {0} more levels");
  auto list = std::make_shared<LocalesList>();
  list->locales = {locale};
  Engine::GameObject* locGo = scene.CreateGameObject("Loc");
  locGo->SetActive(false);
  auto* manager = locGo->AddComponent<LocalizationManager>();
  manager->localesList = list;
  locGo->SetActive(true);
  manager->SetLanguage(SystemLanguage::English);

  Engine::GameObject* go = scene.CreateGameObject("Popup");
  // Starts inactive, so the check after Show(3) proves that Show itself brings the popup up.
  go->SetActive(false);
  auto* label = go->AddComponent<Engine::UI::Text>();
  auto* wrapper = go->AddComponent<TextWrapper>();
  auto* popup = go->AddComponent<UIIntParamPopup>();
  popup->text = wrapper;
  popup->locKey = "more_levels";
  popup->Show(3);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(label->text, "Complete 3 more levels");
  popup->Show(1);  // without a singular key, the one format serves every number
  EXPECT_EQ(label->text, "Complete 1 more levels");

  // The key is added after the language was set, and the next Show must already use it, so the
  // popup looks its text up on every call.
  locale->keys.Add("more_level", "Complete {0} more level");
  popup->locKeyOne = "more_level";
  // Only exactly 1 picks the singular key. Zero and -1 take the general format, so a test such as
  // n < 2 or one on the absolute value would fail here.
  for (auto [n, expected] : {std::pair{1, "Complete 1 more level"}, {2, "Complete 2 more levels"},
                             {0, "Complete 0 more levels"}, {-1, "Complete -1 more levels"}}) {
    popup->Show(n);
    EXPECT_EQ(label->text, expected);
  }
}

}  // namespace
