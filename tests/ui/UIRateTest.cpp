/*
 * Drives the rating popup through a real shell, menus controller and rating manager, and checks
 * three things after each step: whether the popup is active, which level count was recorded, and
 * which answers came back. A test completes some levels, asks through ShowIfNeeded or AskRating,
 * then ends the popup with No, the back key or Rate. The ask is recorded when the popup opens, and
 * the waiting callback gets one answer at the end. When the rules refuse, the callback gets false
 * at once and no popup opens.
 */
#include "ui/UIRate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "shell/AppController.h"
#include "toolkit/rating/RatingManager.h"
#include "toolkit/ui/UIMenusController.h"

namespace fs = std::filesystem;
using Engine::RuntimePlatform;

namespace {

// The popup under a menus controller, a shell over five plain levels that asks from 2
// completed levels and again every 3, and a rating manager with a desktop address. Addresses
// opened and answers given are written down.
class UIRateTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    // The process id in the name keeps test processes running side by side out of each other's
    // saved data.
    dir = fs::temp_directory_path() / ("vermelo-uirate-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::PlayerPrefs::Reload();
    previousPlatform = Engine::Application::platform();
    Engine::Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    // The handler captures this fixture, so TearDown has to put the previous one back before the
    // fixture is destroyed.
    previousHandler = Engine::Application::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });

    auto meta = std::make_shared<MetaDef>();
    meta->askRateMinLevel = 2;
    meta->askRateAgainDeltaLevel = 3;
    auto group = std::make_shared<LevelGroup>();
    // The names run from L0 to L4, the same ones Complete builds.
    for (int i = 0; i < 5; ++i) group->levels.push_back(LevelDef(LevelTemplateRef("L" + std::to_string(i)), {}));
    meta->levelsGroups = {group};

    Engine::GameObject* shell = scene.CreateGameObject("Shell");
    // Kept inactive while components are added and wired, so that the save path, level definitions
    // and rating addresses are set before activation.
    shell->SetActive(false);
    auto* saved = shell->AddComponent<SavedDataController>();
    saved->dataPath = "player.json";
    app = shell->AddComponent<AppController>();
    app->savedDataController = saved;
    app->metaDef = meta;
    conf = std::make_shared<Kesto::Toolkit::RatingConf>();
    conf->platformsConf = {{RuntimePlatform::LinuxPlayer, "https://vermelo.example/rate"}};
    shell->AddComponent<Kesto::Toolkit::RatingManager>()->conf = conf;
    shell->SetActive(true);

    Engine::GameObject* ui = scene.CreateGameObject("UI");
    ui->SetActive(false);
    menus = ui->AddComponent<Kesto::Toolkit::UI::UIMenusController>();
    rate = scene.CreateGameObject("Rate", ui->transform())->AddComponent<UIRate>();
    rate->appController = app;
    ui->SetActive(true);
  }
  void TearDown() override {
    // Platform and URL handler are static state shared by every test in the process.
    Engine::Application::SetPlatform(previousPlatform);
    Engine::Application::SetUrlHandler(previousHandler);
    fs::remove_all(dir);
  }

  // Counting starts at L0 on each call, so Complete(2) followed by Complete(5) finishes five
  // different levels, not seven. The count should not exceed the five levels defined.
  void Complete(int count) {
    for (int i = 0; i < count; ++i) app->LevelComplete("L" + std::to_string(i));
  }
  // Answers are appended, not overwritten, so a second answer to one request shows up as an extra
  // entry.
  UIRate::Callback Answer() {
    return [this](bool rated) { answers.push_back(rated); };
  }
  bool Shown() const { return rate->gameObject()->activeSelf(); }
  // Reads -1 before any ask, then the number of completed levels at the last ask, and -2 once the
  // player has accepted.
  int32_t RateAskedLevel() const { return app->savedDataController->SavedData().rateAskedLevel; }

  Engine::Scene scene;
  fs::path dir;
  AppController* app = nullptr;
  std::shared_ptr<Kesto::Toolkit::RatingConf> conf;
  Kesto::Toolkit::UI::UIMenusController* menus = nullptr;
  UIRate* rate = nullptr;
  std::vector<std::string> opened;
  std::vector<bool> answers;
  RuntimePlatform previousPlatform{};
  Engine::Application::UrlHandler previousHandler;
};

TEST_F(UIRateTest, WhenTheRulesSayNoTheAnswerIsFalseAtOnceAndNothingIsShownOrRecorded) {
  // One completed level is below the minimum of 2.
  Complete(1);
  rate->ShowIfNeeded(Answer());
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(Shown());
  EXPECT_EQ(RateAskedLevel(), -1);
  EXPECT_FALSE(rate->callback);
}

TEST_F(UIRateTest, DecliningOrClosingAnswersFalseOnceAndTheAskWaitsForMoreLevels) {
  Complete(2);
  for (const char* how : {"No", "back key"}) {
    SCOPED_TRACE(how);
    answers.clear();
    // The first round leaves 2 here. With still only 2 levels completed, the second round would be
    // refused without showing the popup.
    app->savedDataController->SavedData().rateAskedLevel = -1;
    rate->ShowIfNeeded(Answer());
    ASSERT_TRUE(Shown());
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(RateAskedLevel(), 2);
    ASSERT_EQ(menus->popupStack.size(), 1u);
    if (std::string(how) == "No") {
      rate->No();
    } else {
      rate->hideOnBack = true;
      EXPECT_TRUE(rate->OnBack());
    }
    EXPECT_FALSE(Shown());
    EXPECT_EQ(answers, std::vector<bool>{false});
    rate->NotifyCallback(true);  // the answer was given: nothing more
    rate->Hide();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(app->ShouldAskRate());
  }
}

TEST_F(UIRateTest, RatingRecordsTheAcceptanceOpensTheStorePageAndAnswersTrue) {
  Complete(2);
  rate->ShowIfNeeded(Answer());
  ASSERT_TRUE(Shown());
  rate->Rate();
  EXPECT_EQ(RateAskedLevel(), -2);
  EXPECT_EQ(opened, std::vector<std::string>{"https://vermelo.example/rate"});
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(Shown());
  // Five completed levels are 3 more than at the ask, which reaches the repeat distance, so only
  // the recorded acceptance keeps the question away.
  Complete(5);
  EXPECT_FALSE(app->ShouldAskRate());
}

TEST_F(UIRateTest, RatingWithoutAnAddressForThePlatformStillRecordsTheAcceptance) {
  // The configuration lists an address for LinuxPlayer alone.
  Engine::Application::SetPlatform(RuntimePlatform::Android);
  Complete(2);
  rate->ShowIfNeeded(Answer());
  Engine::LogCapture cap;
  rate->Rate();
  EXPECT_TRUE(cap.Contains("OpenRating called but no conf defined for current platform."));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(RateAskedLevel(), -2);
  EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST_F(UIRateTest, AskingFromAControlShowsThePopupWithNobodyWaiting) {
  // No level is completed, so the rules would refuse; this path skips them and records 0 as the
  // asked level.
  rate->AskRating();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(RateAskedLevel(), 0);
  rate->No();
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(answers.empty());
}

// A callback may start the next step, which may ask again: the popup must not answer twice.
TEST_F(UIRateTest, ACallbackThatShowsThePopupAgainGetsItsOwnAnswerOnly) {
  Complete(2);
  std::vector<std::string> steps;
  rate->ShowIfNeeded([&](bool rated) {
    steps.push_back(std::string("first ") + (rated ? "true" : "false"));
    rate->ShowIfNeeded([&](bool again) { steps.push_back(std::string("second ") + (again ? "true" : "false")); });
  });
  // The first callback runs inside this call, so the second request arrives before No has
  // returned.
  rate->No();
  // At 2 asked at 2, so the second request is answered at once.
  EXPECT_EQ(steps, (std::vector<std::string>{"first false", "second false"}));
}

}  // namespace
