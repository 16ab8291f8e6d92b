/*
 * Checks the debug panel: its two colour palettes, the switch that hides the interface, the status
 * text, and the buttons whose calls are stored as data. SetUp builds the core, the shell and a
 * swatch template, and CreatePanel then makes a panel with a chosen number of hues, which fills
 * its palettes as it is activated. The tests press swatches or raise events and read the result
 * from the core, the paint controller, the canvas or the label. AR state is shared by the whole
 * process, so it is reset before and after each test.
 */
#include "ui/UIDebug.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "ar/ARController.h"
#include "ar/ARDirector.h"
#include "engine/base/DateTime.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/services/ar/ARRuntime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/AppController.h"
#include "toolkit/version/VersionUtils.h"

namespace fs = std::filesystem;
using Engine::Color;

namespace {

// The real core and shell with the panel: a swatch template (a button with its picture on a
// child), two swatch containers, a status label and the interface's canvas group.
class UIDebugTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-debugui-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::PlayerPrefs::Reload();
    Engine::ARRuntime::Reset();

    Engine::GameObject* shell = world.scene->CreateGameObject("Shell");
    // The shell is inactive while its fields are set, so the controller and its saved data come up
    // with the core, the file name and the level definitions already in place.
    shell->SetActive(false);
    auto* saved = shell->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    app = shell->AddComponent<AppController>();
    app->coreGame = world.core;
    app->savedDataController = saved;
    app->metaDef = std::make_shared<MetaDef>();
    shell->SetActive(true);

    Engine::GameObject* templates = world.scene->CreateGameObject("Templates");
    templates->SetActive(false);
    Engine::GameObject* swatch = world.scene->CreateGameObject("Swatch", templates->transform(),
                                                               std::make_shared<Engine::UI::RectTransform>());
    swatchTemplate = swatch->AddComponent<Engine::UI::Button>();
    auto* picture = world.scene->CreateGameObject("Picture", swatch->transform())->AddComponent<Engine::UI::Image>();
    // The template's picture has a sprite on purpose: the palette test expects an empty one on
    // each swatch, which proves that the panel clears it and shows plain colour.
    picture->sprite = "ui/Swatch";

    canvas = world.scene->CreateGameObject("Interface")->AddComponent<Engine::UI::CanvasGroup>();
  }
  void TearDown() override {
    Engine::ARRuntime::Reset();
    fs::remove_all(dir);
  }

  // Builds the panel inactive and activates it last, because the palettes and the status text are
  // made from the fields set here. Changing colorCount on the returned panel is therefore no way
  // to ask for another palette; a test creates a new panel instead.
  UIDebug* CreatePanel(int32_t colorCount) {
    Engine::GameObject* go = world.scene->CreateGameObject("Debug");
    go->SetActive(false);
    auto* panel = go->AddComponent<UIDebug>();
    panel->app = app;
    world.scene->CreateGameObject("Label", go->transform())->AddComponent<Engine::UI::Text>();
    panel->infos = go->AddComponent<TextWrapper>();
    panel->colorButton = swatchTemplate;
    panel->colorsCont = world.scene->CreateGameObject("Paint", go->transform())->transform();
    panel->bgColorsCont = world.scene->CreateGameObject("Backgrounds", go->transform())->transform();
    panel->colorCount = colorCount;
    panel->mainCanvasGroup = canvas;
    go->SetActive(true);
    return panel;
  }
  // Looks below each swatch for the image, since the template has it on a child of the button. The
  // result keeps the order of the children, so its indices match GetChild.
  static std::vector<Engine::UI::Image*> Swatches(Engine::Transform* cont) {
    std::vector<Engine::UI::Image*> out;
    for (Engine::Transform* t : cont->Children()) out.push_back(t->gameObject()->GetComponentInChildren<Engine::UI::Image>());
    return out;
  }
  static std::string Version() {
    auto version = Kesto::Toolkit::VersionUtils::GetVersionData();
    return version ? version->GetFullDebugVersion() : std::string();
  }

  CoreGameWorld world;
  fs::path dir;
  AppController* app = nullptr;
  Engine::UI::Button* swatchTemplate = nullptr;
  Engine::UI::CanvasGroup* canvas = nullptr;
};

TEST_F(UIDebugTest, PalettesHoldWhiteBlackThenFourShadesPerHueInOrder) {
  // Zero hues is the edge case: only white and black remain, and the loop that divides by n never
  // runs. With n = 3 there are 2 + 4 × 3 = 14 swatches, at hues 1/3, 2/3 and 1.
  for (int32_t n : {0, 3}) {
    SCOPED_TRACE(n);
    UIDebug* panel = CreatePanel(n);
    std::vector<Color> expected = {Color::White(), Color(0, 0, 0, 1)};
    for (int i = 1; i <= n; ++i)
      for (auto [s, v] : {std::pair{0.5f, 0.5f}, std::pair{1.0f, 0.5f}, std::pair{0.5f, 1.0f}, std::pair{1.0f, 1.0f}})
        expected.push_back(Color::HSVToRGB(float(i) / float(n), s, v));
    for (Engine::Transform* cont : {panel->colorsCont.get(), panel->bgColorsCont.get()}) {
      std::vector<Engine::UI::Image*> swatches = Swatches(cont);
      ASSERT_EQ(swatches.size(), size_t(2 + 4 * n));
      for (size_t i = 0; i < swatches.size(); ++i) {
        EXPECT_EQ(swatches[i]->color, expected[i]) << i;
        EXPECT_EQ(swatches[i]->sprite, "");
      }
    }
    // Laid out as a grid: white and black on the top row, a row per hue below.
    auto rect = [&](int k) {
      return dynamic_cast<Engine::UI::RectTransform*>(panel->colorsCont->GetChild(k));
    };
    ASSERT_TRUE(rect(1));
    EXPECT_EQ(rect(1)->anchorMin, Engine::Vector2(0.25f, n ? 1.0f - 1.0f / float(n + 1) : 0.0f));
    if (n == 3) {
      EXPECT_EQ(rect(13)->anchorMin, Engine::Vector2(0.75f, 0.0f));
      EXPECT_EQ(rect(13)->anchorMax, Engine::Vector2(1.0f, 0.25f));
      // The last hue is 1, the same red as hue 0: (1, 1, 1) in HSV is pure red.
      EXPECT_EQ(expected.back(), Color(1, 0, 0, 1));
      EXPECT_EQ(expected[2], Color::HSVToRGB(1.0f / 3.0f, 0.5f, 0.5f));
    }
  }
}

TEST_F(UIDebugTest, SwatchesForceThePaintColourOrSetTheBackground) {
  UIDebug* panel = CreatePanel(2);
  // With two hues, index 5 is the fourth shade of the first one: hue 0.5 at full saturation and
  // value, which is cyan. Index 1 of the background palette is black, so the two presses set
  // clearly different colours.
  auto paintSwatch = panel->colorsCont->GetChild(5)->gameObject()->GetComponent<Engine::UI::Button>();
  auto bgSwatch = panel->bgColorsCont->GetChild(1)->gameObject()->GetComponent<Engine::UI::Button>();
  const Color paint = Swatches(panel->colorsCont.get())[5]->color;
  const Color background = Swatches(panel->bgColorsCont.get())[1]->color;

  paintSwatch->Press();
  EXPECT_EQ(PaintController::Instance()->ForcedColor, paint);
  // The background is still white after the paint swatch, and the forced paint is unchanged after
  // the background swatch. Both palettes come from one template, so this catches a swatch bound to
  // the wrong action.
  EXPECT_EQ(world.core->bgColor, Color::White());
  bgSwatch->Press();
  EXPECT_EQ(world.core->bgColor, background);
  EXPECT_EQ(PaintController::Instance()->ForcedColor, paint);
}

TEST_F(UIDebugTest, ToggleCanvasHidesOnlyAFullyVisibleInterface) {
  UIDebug* panel = CreatePanel(0);
  // The half-faded case decides the rule: 0.5 goes up to 1, not down to 0.
  for (auto [before, after] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}, std::pair{0.5f, 1.0f}}) {
    canvas->alpha = before;
    panel->ToggleCanvas();
    EXPECT_EQ(canvas->alpha, after) << before;
  }
}

TEST_F(UIDebugTest, StatusShowsTheVersionAndFollowsTheScheduleAndTheArView) {
  UIDebug* panel = CreatePanel(0);
  const std::string off = "Version : " + Version() + "\n AR : off";
  EXPECT_EQ(panel->infos->text(), off);

  // The label is overwritten first, so the next check passes only if the change of install date
  // really rebuilds the text.
  panel->infos->SetText("stale");
  app->AddInstallDays(1);
  EXPECT_EQ(panel->infos->text(), off);

  // An AR session with the emulator's tracker running and no placement yet.
  Engine::GameObject* arGo = world.scene->CreateGameObject("AR");
  arGo->SetActive(false);
  auto* director = arGo->AddComponent<ARDirector>();
  director->core = world.core;
  arGo->SetActive(true);
  ASSERT_EQ(ARDirector::Of(app), director);
  Engine::ARRuntime::Initialize();
  Engine::ARRuntime::CompleteInitialization();
  world.Frames(1);  // the panel hears of the director that came after it
  // The controller is set before onStart is raised, because the text is rebuilt during the event
  // and reads the session then. On the way back it is likewise cleared before onStop.
  director->controller = world.scene->CreateGameObject("ARSession")->AddComponent<ARController>();
  director->onStart.Invoke();
  EXPECT_EQ(panel->infos->text(), "Version : " + Version() + "\n AR : on - Provider : EMULATOR Tracking status NO_POSE");

  director->controller.Reset();
  director->onStop.Invoke();
  EXPECT_EQ(panel->infos->text(), off);
}

TEST_F(UIDebugTest, DataBoundButtonsPassTheirNumber) {
  UIDebug* panel = CreatePanel(0);
  const int64_t before = app->GetInstallDateTime();
  // The call names its target, method and argument as text, the way a button stored in scene data
  // does. "2" moves the install date back by two days; an empty argument counts as 0 and leaves it
  // alone.
  Engine::InvokePersistentCall({Engine::Ref<Engine::Object>(panel), "AddInstallDays", "2"});
  EXPECT_EQ(app->GetInstallDateTime(), before - 2 * Engine::DateTime::TicksPerDay);
  Engine::InvokePersistentCall({Engine::Ref<Engine::Object>(panel), "AddInstallDays", ""});
  EXPECT_EQ(app->GetInstallDateTime(), before - 2 * Engine::DateTime::TicksPerDay);

  // The player is made rich first, so that a balance of 0 afterwards can only come from the call
  // to Poor.
  app->Rich();
  Engine::InvokePersistentCall({Engine::Ref<Engine::Object>(panel), "Poor", ""});
  EXPECT_EQ(app->GetCurrencies(), 0);
}

}  // namespace
