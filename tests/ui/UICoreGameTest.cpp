/*
 * Checks how the in-game screen follows the level being played: a tile for each colour group, a
 * hint that holds the tiles back for a new player, and tiles that report and recolour their group.
 * The tests call CreateGame, which wires the shell, the tile template and the screen, and then
 * Play, which needs that wiring and brings a level up. From there they drive events directly, such
 * as a group's onCompletionUpdated, and read the result through Tiles. Climbing numbers and the
 * removal of old tiles take frames, so what holds right after an event can differ from what holds
 * after world.Frames.
 */
#include "ui/UICoreGame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "ShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/AppController.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UIMenusController.h"
#include "ui/UIColorSlot.h"
#include "ui/UIRootController.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::UI::UIIncrementableCounter;
using Kesto::Toolkit::UI::UIIncrementableGauge;

namespace {

// Holds parameters and no states, which is enough for the tests to read Started and Complete back
// with GetBool. The bundled tile brings an animator of its own, and only its test looks at a state
// name.
std::shared_ptr<Engine::AnimatorController> SlotAnimatorController() {
  auto controller = std::make_shared<Engine::AnimatorController>();
  auto add = [&](const char* name, Engine::AnimatorControllerParameterType type) {
    Engine::AnimatorControllerParameter p;
    p.name = name;
    p.type = type;
    controller->parameters.push_back(p);
  };
  add("Started", Engine::AnimatorControllerParameterType::Bool);
  add("Update", Engine::AnimatorControllerParameterType::Trigger);
  add("Complete", Engine::AnimatorControllerParameterType::Bool);
  return controller;
}

// The real core (three colour groups: red, green, blue), the shell and the in-game screen under
// a root controller, as the game scene wires them. The tile template has two tinted images, a
// gauge, a counter on a label, an animator and the colour button.
class UICoreGameTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the directory is emptied first in case an
    // earlier run left files under the same id. PlayerPrefs is reloaded after the data path has
    // moved, so that one test's saved values do not reach the next.
    dir = fs::temp_directory_path() / ("vermelo-coregameui-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::PlayerPrefs::Reload();
    // Both custom colours are the same magenta, so a recoloured group ends at (1, 0, 1, 1)
    // whichever entry is picked, and the recolouring test does not depend on the choice.
    world.def->paintCustomColors = {PaintColorDef{Engine::Color(1, 0, 1, 1)}, PaintColorDef{Engine::Color(1, 0, 1, 1)}};
  }
  void TearDown() override { fs::remove_all(dir); }

  // With returningPlayer the level "Done" is completed up front, which takes the completed count
  // from 0 to 1; Play chooses its way into the level by that count. With bundledTile the tile
  // built here by hand is still made, but the screen is given the one from the assets.
  void CreateGame(bool returningPlayer, bool bundledTile = false) {
    auto meta = std::make_shared<MetaDef>();
    auto group = std::make_shared<LevelGroup>();
    group->levels = {LevelDef(LevelTemplateRef(world.levelTemplate->gameObject()), {}),
                     LevelDef(LevelTemplateRef("Done"), {})};
    meta->levelsGroups = {group};

    app = AddShell(world, meta);
    if (returningPlayer) app->LevelComplete("Done");

    Engine::GameObject* templates = world.scene->CreateGameObject("Templates");
    // The template sits under an inactive parent, so it is never active in the scene itself; only
    // the copies placed under the Colors container are.
    templates->SetActive(false);
    Engine::GameObject* slotGo = world.scene->CreateGameObject("ColorSlot", templates->transform(),
                                                               std::make_shared<Engine::UI::RectTransform>());
    slotTemplate = slotGo->AddComponent<UIColorSlot>();
    for (const char* name : {"Fill", "Border"})
      slotTemplate->colorImages.push_back(
          world.scene->CreateGameObject(name, slotGo->transform())->AddComponent<Engine::UI::Image>());
    slotTemplate->gauge = world.scene->CreateGameObject("Gauge", slotGo->transform())->AddComponent<UIIncrementableGauge>();
    Engine::GameObject* counterGo = world.scene->CreateGameObject("Percent", slotGo->transform());
    counterGo->AddComponent<Engine::UI::Text>();
    auto* counter = counterGo->AddComponent<UIIncrementableCounter>();
    counter->text = counterGo->AddComponent<TextWrapper>();
    slotTemplate->counter = counter;
    auto* anim = slotGo->AddComponent<Engine::Animator>();
    anim->controller = SlotAnimatorController();
    slotTemplate->anim = anim;
    Engine::GameObject* buttonGo = world.scene->CreateGameObject("ChangeColor", slotGo->transform());
    // The button starts hidden on the template. The tests expect it shown but not interactable on
    // a fresh tile, so both states come from the tile's set-up and not from this template.
    buttonGo->SetActive(false);
    slotTemplate->changeColorButton = buttonGo->AddComponent<Engine::UI::Button>();

    Engine::GameObject* ui = world.scene->CreateGameObject("UI");
    // The whole UI stays inactive until the controllers, the screen and the tile template are
    // connected. Activating it earlier would let components come up with empty references, so new
    // wiring belongs above the final SetActive(true).
    ui->SetActive(false);
    ui->AddComponent<Kesto::Toolkit::UI::UIMenusController>();
    auto* root = ui->AddComponent<UIRootController>();
    root->appController = app;
    Engine::GameObject* screenGo = world.scene->CreateGameObject("CoreGame", ui->transform());
    screen = screenGo->AddComponent<UICoreGame>();
    screen->colorSlot = slotTemplate;
    screen->colorsCont = world.scene->CreateGameObject("Colors", screenGo->transform())->transform();
    screen->tutoObject = world.scene->CreateGameObject("Tuto", screenGo->transform());
    root->coreGame = screen;
    if (bundledTile) {
      Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
      Engine::GameObject* bundled = Engine::Resources::LoadTemplate("ui/ColorSlot");
      ASSERT_TRUE(bundled);
      screen->colorSlot = bundled->GetComponent<UIColorSlot>();
    }
    ui->SetActive(true);
  }

  // Returns the live tiles in container order, which is also group order. Destroyed tiles stay
  // among the children until the end of the frame, so without the IsDestroyed test a second Show
  // would give six entries for three groups.
  std::vector<UIColorSlot*> Tiles() const {
    std::vector<UIColorSlot*> out;
    for (Engine::Transform* t : screen->colorsCont->Children())
      if (!t->gameObject()->IsDestroyed()) out.push_back(t->gameObject()->GetComponent<UIColorSlot>());
    return out;
  }
  bool TutoShown() const { return screen->tutoObject->activeSelf(); }
  bool TilesShown() const { return screen->colorsCont->gameObject()->activeSelf(); }
  Level* LevelInstance() const { return world.core->CurrentLevelInstance.get(); }
  // Starts the level the way the game does for a new player, or from the gallery.
  void Play() {
    // A new player is not sent anywhere: the shell starts the first level by itself within three
    // frames. A returning player has to be sent with Go, with one frame before it for the shell to
    // come up and one after it for the level to start.
    if (app->GetCompletedLevelCount() == 0) {
      world.Frames(3);
    } else {
      world.Frames(1);
      app->Go(world.levelTemplate->gameObject());
      world.Frames(1);
    }
    ASSERT_TRUE(LevelInstance());
    ASSERT_TRUE(screen->gameObject()->activeSelf());
  }

  CoreGameWorld world;
  fs::path dir;
  AppController* app = nullptr;
  UIColorSlot* slotTemplate = nullptr;
  UICoreGame* screen = nullptr;
};

TEST_F(UICoreGameTest, OneTilePerColourGroupInOrderRebuiltOnEveryShow) {
  CreateGame(true);
  Play();
  ASSERT_EQ(LevelInstance()->colorGroups.size(), 3u);
  // The first pass checks the tiles that Play brought up, the second those of another Show. The
  // same checks on both prove that a rebuild neither adds tiles nor leaves old listeners on the
  // groups.
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show);
    if (show) {
      screen->Show();
      world.Frames(1);  // the old tiles go at the end of the frame
      EXPECT_EQ(int(screen->colorsCont->Children().size()), 3);
    }
    std::vector<UIColorSlot*> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    for (size_t i = 0; i < tiles.size(); ++i) {
      // Equal columns across the container, in group order.
      auto* rect = dynamic_cast<Engine::UI::RectTransform*>(tiles[i]->transform());
      ASSERT_TRUE(rect);
      // With three groups the second tile runs from 1/3 to 2/3 of the container's width. Each
      // right edge equals the next left edge, so the columns leave no gap.
      EXPECT_FLOAT_EQ(rect->anchorMin.x, float(i) / 3.0f);
      EXPECT_FLOAT_EQ(rect->anchorMax.x, float(i + 1) / 3.0f);
      ColorGroup* group = LevelInstance()->colorGroups[i].get();
      EXPECT_EQ(tiles[i]->colorGroup(), group);
      for (const auto& image : tiles[i]->colorImages) EXPECT_EQ(image->color, group->color);
      EXPECT_TRUE(tiles[i]->changeColorButton->gameObject()->activeSelf());
      EXPECT_FALSE(tiles[i]->changeColorButton->interactable);
      // Only the tiles alive listen: one tile's listener per group.
      EXPECT_EQ(group->onCompletionUpdated.GetListenerCount(), 1u);
    }
  }
  EXPECT_FALSE(TutoShown());
  EXPECT_TRUE(TilesShown());
}

TEST_F(UICoreGameTest, FirstLevelHidesTheTilesBehindTheHintUntilTheFirstThrow) {
  CreateGame(false);
  // The count is taken before the level starts, because other parts may already listen for throws.
  // The screen may add exactly one listener, even when shown twice, and must drop it once the
  // first throw has removed the hint.
  const size_t listenersBefore = world.core->onThrowBall.GetListenerCount();
  Play();
  screen->Show();  // shown again before the first throw
  world.Frames(1);
  EXPECT_TRUE(TutoShown());
  EXPECT_FALSE(TilesShown());
  EXPECT_EQ(Tiles().size(), 3u);
  EXPECT_EQ(world.core->onThrowBall.GetListenerCount(), listenersBefore + 1);

  // A press and release throws a ball. The checks follow with no frame in between, so the hint and
  // the tiles must swap inside the throw event itself.
  world.core->InputDown({0, 0, 1});
  world.core->InputUp();
  EXPECT_FALSE(TutoShown());
  EXPECT_TRUE(TilesShown());
  EXPECT_EQ(world.core->onThrowBall.GetListenerCount(), listenersBefore);
}

TEST_F(UICoreGameTest, AReturningPlayerSeesTheTilesAtOnceEvenAfterAHintLeftThemHidden) {
  CreateGame(true);
  screen->colorsCont->gameObject()->SetActive(false);  // as a first level quit before any throw leaves it
  Play();
  EXPECT_FALSE(TutoShown());
  EXPECT_TRUE(TilesShown());
}

TEST_F(UICoreGameTest, CompletionShowsTruncatedPercentAndCompleteOnlyAtTheEnd) {
  CreateGame(true);
  Play();
  UIColorSlot* tile = Tiles()[1];
  ColorGroup* group = LevelInstance()->colorGroups[1].get();
  struct Case {
    float ratio;
    int64_t percent;
    bool complete;
  };
  // The 0.999 case tells truncation from rounding: 99.9 is shown as 99, so 100 appears only for a
  // finished group. The full case comes last, so the earlier ones run on a tile that has never
  // been complete.
  for (const Case& c : {Case{0.0f, 0, false}, Case{0.5f, 50, false}, Case{0.999f, 99, false}, Case{1.0f, 100, true}}) {
    SCOPED_TRACE(c.ratio);
    group->globalCompletionRatio = c.ratio;
    group->onCompletionUpdated.Invoke();
    // Any report enables the button, even one at ratio 0. The targets of the counter and gauge are
    // also set at once; only the values on show need frames to climb to them.
    EXPECT_TRUE(tile->changeColorButton->interactable);
    EXPECT_EQ(tile->counter->targetValue, c.percent);
    EXPECT_FLOAT_EQ(tile->gauge->targetValue, c.ratio);
    EXPECT_FALSE(tile->anim->GetBool("Complete")) << "the numbers have not climbed there yet";
    world.Frames(60);
    EXPECT_EQ(tile->anim->GetBool("Complete"), c.complete);
  }
  EXPECT_FALSE(Tiles()[0]->changeColorButton->interactable);  // its group said nothing yet
}

TEST_F(UICoreGameTest, TheColourButtonRecoloursItsGroupOnceItsGroupHasReported) {
  CreateGame(true);
  Play();
  UIColorSlot* tile = Tiles()[2];
  ColorGroup* group = LevelInstance()->colorGroups[2].get();
  const Engine::Color before = group->color;
  // A press on a button that is not interactable must do nothing. The event below is raised
  // without changing the ratio, which shows that the report alone unlocks recolouring.
  tile->changeColorButton->Press();  // not interactable yet
  EXPECT_EQ(group->color, before);

  group->onCompletionUpdated.Invoke();
  tile->changeColorButton->Press();
  EXPECT_EQ(group->color, Engine::Color(1, 0, 1, 1));
  for (const auto& image : tile->colorImages) EXPECT_EQ(image->color, Engine::Color(1, 0, 1, 1));
  EXPECT_EQ(world.core->colorGroupState, CoreController::ColorGroupState::MODIFIED);
  // The first tile still matches its own group, so the recolouring reached no neighbour.
  EXPECT_EQ(Tiles()[0]->colorImages[0]->color, LevelInstance()->colorGroups[0]->color);
}

TEST_F(UICoreGameTest, TheTileOfTheColourInHandIsMarkedStarted) {
  CreateGame(true);
  Play();
  std::vector<UIColorSlot*> tiles = Tiles();
  // The event is raised by hand, without a throw or a colour change. Each tile then compares the
  // colour in hand with its own group, so exactly one of the three is marked.
  world.core->onColorChanged.Invoke();  // the level's first group is in hand
  ASSERT_EQ(world.core->CurrentColor(), LevelInstance()->colorGroups[0].get());
  EXPECT_TRUE(tiles[0]->anim->GetBool("Started"));
  EXPECT_FALSE(tiles[1]->anim->GetBool("Started"));
  EXPECT_FALSE(tiles[2]->anim->GetBool("Started"));
}

// A tile outliving its level (the screen hidden, the level released and gone) must not touch
// the groups that went with it.
TEST_F(UICoreGameTest, TilesOfAReleasedLevelLeaveItsGroupsAlone) {
  CreateGame(true);
  Play();
  std::vector<UIColorSlot*> tiles = Tiles();
  // This reference turns false once the level object is gone. The assertion below relies on that
  // to prove the groups really went away before the tiles are called.
  Engine::Ref<Level> released = LevelInstance();
  screen->Quit();
  world.Frames(1);
  ASSERT_FALSE(released);
  EXPECT_FALSE(screen->gameObject()->activeSelf());
  // These are the calls that reach for a group: the button's click, the recolour notice and the
  // ratio update. There is nothing to compare afterwards; the test passes if none of them touches
  // freed memory.
  for (UIColorSlot* tile : tiles) {
    tile->ClickModifySelfColorGroup();
    tile->OnColorGroupModified();
    tile->UpdateRatio();
  }

  Play();  // the next level's tiles replace them
  world.Frames(1);
  EXPECT_EQ(Tiles().size(), 3u);
}

TEST_F(UICoreGameTest, TheBundledTileFillsItsGaugeAndShowsItsCompletion) {
  CreateGame(true, true);
  Play();
  UIColorSlot* tile = Tiles()[0];
  ASSERT_TRUE(tile && tile->gauge && tile->counter && tile->anim && tile->changeColorButton);
  ColorGroup* group = LevelInstance()->colorGroups[0].get();
  for (const auto& image : tile->colorImages) EXPECT_EQ(image->color, group->color);
  Engine::GameObject* check = tile->transform()->Find("Complete")->gameObject();
  EXPECT_FALSE(check->activeSelf());

  // The group completes at 80% painted (its targets' threshold): the tick may only show once
  // the tile reads 100%.
  group->globalCompletionRatio = 0.8f;
  group->onCompletionUpdated.Invoke();
  world.Frames(60);
  group->globalCompletionRatio = 1;
  group->onCompletionUpdated.Invoke();
  // Stays at -1 if the tick never shows. The check after the loop asks for more than 0, so it
  // rejects both a missing tick and one that appears in the very first frame, before the numbers
  // could climb from 80 to 100.
  int tickedAt = -1;
  for (int frame = 0; frame < 60 && tickedAt < 0; ++frame) {
    world.Frames(1);
    if (!check->activeInHierarchy()) continue;
    tickedAt = frame;
    // Checked in the first frame in which the tick is visible, since a later look would miss a
    // tick that came while the counter still read, say, 93.
    EXPECT_EQ(tile->counter->currentValue, 100) << "a tick beside a percentage below 100";
    EXPECT_FLOAT_EQ(tile->gauge->CurrentValue(), 1.0f);
  }
  EXPECT_GT(tickedAt, 0) << "the tick came, after the numbers";
  // Thirty more frames let the animator settle. The gauge, its fill rectangle, the counter and the
  // state must then still agree, so the tick's animation may not pull the fill back from full
  // width.
  world.Frames(30);
  EXPECT_FLOAT_EQ(tile->gauge->CurrentValue(), 1.0f);
  auto* fill = dynamic_cast<Engine::UI::RectTransform*>(tile->gauge->gaugeRect.get());
  ASSERT_TRUE(fill);
  EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
  EXPECT_EQ(tile->counter->currentValue, 100);
  EXPECT_EQ(tile->anim->GetCurrentStateName(), "Complete");
  EXPECT_TRUE(check->activeSelf());
}

}  // namespace
