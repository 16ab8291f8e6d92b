// The finish screen and the share screen on the real core and shell: the way out through the
// rating popup and the reminder request, the snapshot buttons, and the framed share picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "ShellFixture.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "engine/services/share/ShareSheet.h"
#include "shell/AppController.h"
#include "toolkit/ui/UIMenusController.h"
#include "ui/UIFinish.h"
#include "ui/UIMenu.h"
#include "ui/UIRate.h"
#include "ui/UIRootController.h"
#include "ui/UIShare.h"
#include "ui/UISnapshotsManager.h"
#include "ui/UIUtils.h"

namespace fs = std::filesystem;
using Engine::Color32;
using Engine::Texture2D;

namespace {

// Answers yes at once and counts the questions.
class CountingNotifications : public AppController::Notifications {
public:
  int asked = 0;
  void DismissAllNotifications() override {}
  void ScheduleNotifications(const ReminderSchedule&) override {}
  // The answer comes inside the call, so a test can look at the result of Continue without running
  // frames. The callback may be empty and is tested before use.
  void AskForPermissionAsync(const std::function<void(bool)>& callback) override {
    ++asked;
    if (callback) callback(true);
  }
};

// Makes a square picture of one colour. The pixel list must hold exactly size × size entries to
// match the texture.
std::shared_ptr<Texture2D> Flat(int size, Color32 c) {
  auto t = std::make_shared<Texture2D>(size, size);
  t->SetPixels32(std::vector<Color32>(size_t(size) * size_t(size), c));
  return t;
}

// The real core and shell for a new player, the menus under a root controller as the game
// scene has them, and the snapshot manager with a camera of its own.
struct FinishWorld {
  static constexpr int kSnap = 32;

  // askRateMinLevel decides whether the rating popup can come up. The tests finish one level, so 1
  // allows it and 5 keeps it away. The reminder request is due from the first level in both cases.
  explicit FinishWorld(int askRateMinLevel) {
    auto meta = OneLevelMeta(world);
    meta->askRateMinLevel = askRateMinLevel;
    meta->askNotificationPermissionMinLevel = 1;

    app = AddShell(world, meta, &notifications);
    app->onGameExited.AddListener([this] { ++exits; });
    app->onLevelUpdated.AddListener([this](Engine::GameObject* go) { updated.push_back(go); });

    Engine::GameObject* snapGo = world.scene->CreateGameObject("Snapshots");
    snapGo->SetActive(false);
    // The snapshot camera stands where the game camera does, so a shot shows the model as the
    // player sees it. It is disabled so that it takes no part in ordinary frames.
    snapCam = world.scene->CreateGameObject("SnapCam")->AddComponent<Engine::Camera>();
    snapCam->transform()->localPosition = world.cam->transform()->localPosition;
    snapCam->clearFlags = Engine::CameraClearFlags::Depth;
    snapCam->SetEnabled(false);
    snapshots = snapGo->AddComponent<UISnapshotsManager>();
    snapshots->snapCam = snapCam;
    // A square of 32 pixels keeps the shots small, and tests that make share frames must use the
    // same size or the blend refuses them.
    snapshots->snapFileWidth = snapshots->snapFileHeight = kSnap;
    snapshots->snapHeightRatio = 0.5f;
    snapGo->SetActive(true);

    Engine::GameObject* ui = world.scene->CreateGameObject("UI");
    // The menus are activated only after the root controller knows its screens and the finish
    // screen knows its share and rate screens.
    ui->SetActive(false);
    menus = ui->AddComponent<Kesto::Toolkit::UI::UIMenusController>();
    auto* root = ui->AddComponent<UIRootController>();
    root->appController = app;
    auto child = [&](const char* name) { return world.scene->CreateGameObject(name, ui->transform()); };
    mainMenu = child("Main")->AddComponent<UIMenu>();
    coreMenu = child("Core")->AddComponent<UIMenu>();
    finish = child("Finish")->AddComponent<UIFinish>();
    share = child("Share")->AddComponent<UIShare>();
    rate = child("Rate")->AddComponent<UIRate>();
    share->image = share->gameObject()->AddComponent<Engine::UI::RawImage>();
    finish->uiShare = share;
    finish->uiRate = rate;
    root->mainMenu = mainMenu;
    root->coreGame = coreMenu;
    root->finish = finish;
    ui->SetActive(true);
  }
  ~FinishWorld() {
    // The share handler belongs to the process, and the handlers set by the tests capture local
    // variables by reference. Left in place, one would be called by a later test after those
    // variables are gone.
    Engine::ShareSheet::SetHandler({});
  }

  // A new player is put in the first level; it is completed and the finish screen shows.
  bool FinishLevel() {
    // Three frames are needed for the shell to put the new player into the level; completing it
    // sooner would have no level to act on. The wait is bounded, and false means the finish screen
    // never showed, so callers assert on the result.
    world.Frames(3);
    app->CompleteLevel();
    return world.RunUntil([&] { return finish->gameObject()->activeSelf(); }, 5);
  }
  // The main menu must be the one shown of these three. The rate and share screens are not looked
  // at here.
  bool InGallery() const {
    return mainMenu->gameObject()->activeSelf() && !finish->gameObject()->activeSelf() &&
           !coreMenu->gameObject()->activeSelf();
  }

  CoreGameWorld world;
  // Members are built before the constructor's body runs, so the new player's data is in place by
  // the time AddShell starts the shell.
  NewPlayerData player{"finish"};
  CountingNotifications notifications;
  AppController* app = nullptr;
  UISnapshotsManager* snapshots = nullptr;
  Engine::Camera* snapCam = nullptr;
  Kesto::Toolkit::UI::UIMenusController* menus = nullptr;
  UIMenu* mainMenu = nullptr;
  UIMenu* coreMenu = nullptr;
  UIFinish* finish = nullptr;
  UIShare* share = nullptr;
  UIRate* rate = nullptr;
  int exits = 0;
  std::vector<Engine::GameObject*> updated;
};

TEST(UIFinishTest, ContinueGoesThroughRatingAndTheReminderRequestToTheGallery) {
  enum class Answer { NotAsked, Rate, No, Back };
  struct Case {
    const char* name;
    int askRateMinLevel;
    Answer answer;
    int permissionAsks;
  };
  const Case cases[] = {
      {"rating rules say no", 5, Answer::NotAsked, 1},
      {"rated", 1, Answer::Rate, 0},  // going to rate skips the reminder request
      {"declined", 1, Answer::No, 1},
      {"closed with back", 1, Answer::Back, 1},
  };
  // A handler that does nothing keeps the rating answer from opening a page on the machine running
  // the tests. The handler is global, so the previous one is kept and put back at the end.
  Engine::Application::UrlHandler previous = Engine::Application::SetUrlHandler([](const std::string&) {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FinishWorld w(c.askRateMinLevel);
    ASSERT_TRUE(w.FinishLevel());
    // Exits before this point do not matter. From here exactly one is expected, whichever way the
    // player leaves.
    w.exits = 0;
    w.finish->Continue();
    if (c.answer == Answer::NotAsked) {
      EXPECT_FALSE(w.rate->gameObject()->activeSelf());
    } else {
      ASSERT_TRUE(w.rate->gameObject()->activeSelf());
      EXPECT_EQ(w.exits, 0);  // waits for the player's answer
      // All three answers must end the wait. Closing with back counts as a refusal and still leads
      // to the reminder request, while the rating answer leaves without it.
      if (c.answer == Answer::Rate) w.rate->Rate();
      if (c.answer == Answer::No) w.rate->No();
      if (c.answer == Answer::Back) w.rate->Hide();
    }
    EXPECT_EQ(w.notifications.asked, c.permissionAsks);
    EXPECT_EQ(w.exits, 1);
    EXPECT_TRUE(w.InGallery());
    EXPECT_EQ(w.world.core->CurrentLevelTemplate.get(), w.world.levelTemplate);  // the template is kept
  }
  Engine::Application::SetUrlHandler(previous);
}

TEST(UIFinishTest, PhotoIsPromotedOnlyForRecolouredLevelsWithTheTrigger) {
  struct Case {
    CoreController::ColorGroupState state;
    bool hasTrigger;
    bool promoted;
  };
  const Case cases[] = {
      {CoreController::ColorGroupState::MODIFIED, true, true},
      {CoreController::ColorGroupState::UNMODIFIED, true, false},
      {CoreController::ColorGroupState::LOCKED, true, false},
      {CoreController::ColorGroupState::MODIFIED, false, false},
  };
  FinishWorld w(5);
  auto* anim = w.finish->gameObject()->AddComponent<Engine::Animator>();
  w.finish->animator = anim;
  // No level is played here: the screen is shown directly, and each case then sets the core's
  // colour state and calls the end of the animation itself.
  w.finish->Show();  // the show animation ends on a shown screen
  for (const Case& c : cases) {
    auto controller = std::make_shared<Engine::AnimatorController>();
    if (c.hasTrigger) {
      Engine::AnimatorControllerParameter p;
      p.name = "IsPromotingPhoto";
      p.type = Engine::AnimatorControllerParameterType::Trigger;
      controller->parameters.push_back(p);
    }
    anim->controller = controller;
    // A fresh controller and a rebind clear the trigger. Without them, the one set by the first
    // case could still read true in the second, where no promotion is expected.
    anim->Rebind();
    w.world.core->colorGroupState = c.state;
    w.finish->ShowAnimationEnd();
    // The trigger is read only where the controller has it. In the last case the test is that
    // ShowAnimationEnd copes with a controller that lacks the parameter.
    EXPECT_EQ(c.hasTrigger && anim->GetBool("IsPromotingPhoto"), c.promoted);
  }
}

TEST(UIFinishTest, SnapshotOfTheFinishedLevelRefreshesItsSlot) {
  ASSERT_TRUE(Engine::GraphicsContext::Ensure()) << Engine::GraphicsContext::Description();
  FinishWorld w(5);
  ASSERT_TRUE(w.FinishLevel());
  // Starting and completing the level may already have announced updates. Clearing the list leaves
  // only what SnapShot announces: one update, for this level's object.
  w.updated.clear();
  w.finish->SnapShot();
  const std::string path = UIUtils::GetLevelSnapShotPath(w.world.levelTemplate);
  EXPECT_EQ(fs::path(path).filename(), "TestLevel.png");
  Engine::Image img;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(path, img, error)) << error;
  EXPECT_EQ(img.width, FinishWorld::kSnap);
  EXPECT_EQ(w.updated, (std::vector<Engine::GameObject*>{w.world.levelTemplate->gameObject()}));

  // A reset of the player's data takes the snapshots and the manager's pictures with it.
  // The picture is decoded on a worker: give it wall time too, or a loaded machine misses it.
  ASSERT_TRUE(w.world.RunUntil([&] {
    if (w.snapshots->GetSnapshot(w.world.levelTemplate) != nullptr) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  }, 20));
  w.app->ResetData();
  EXPECT_FALSE(fs::exists(UIUtils::GetLevelSnapShotDirectory()));
  EXPECT_TRUE(w.snapshots->snapshotDic.empty());
}

// Frames of the snapshot's size: a grey card under it and an opaque coral corner pixel over it.
TEST(UIFinishTest, SnapAndShareShowsTheShotAndSharesItFramed) {
  ASSERT_TRUE(Engine::GraphicsContext::Ensure()) << Engine::GraphicsContext::Description();
  FinishWorld w(5);
  const Color32 grey(128, 128, 128, 255), coral(242, 84, 91, 255);
  w.share->shareImageBg = Flat(FinishWorld::kSnap, grey);
  w.share->shareImageFg = Flat(FinishWorld::kSnap, Color32(0, 0, 0, 0));
  // The foreground is clear except for pixel 0. That one opaque pixel shows in the shared file
  // that the foreground is drawn last, over both the shot and the card.
  w.share->shareImageFg->SetPixel(0, 0, coral.ToColor());
  std::vector<std::string> shared;
  Engine::ShareSheet::SetHandler([&](const std::string& p) {
    shared.push_back(p);
    return Engine::ShareSheet::Result::Opened;
  });
  ASSERT_TRUE(w.FinishLevel());

  // Takes the shot and opens the share screen in one step. The texture is checked with no frame in
  // between, so the screen must get the fresh picture at once.
  w.finish->SnapAndShare();
  ASSERT_TRUE(w.share->gameObject()->activeSelf());
  EXPECT_EQ(w.share->level.get(), w.world.levelTemplate);
  auto shown = std::dynamic_pointer_cast<Texture2D>(w.share->image->texture);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->width(), FinishWorld::kSnap);

  ASSERT_TRUE(w.share->Share());
  EXPECT_EQ(shared, (std::vector<std::string>{UIUtils::GetTempSharePath()}));
  Engine::Image out;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(UIUtils::GetTempSharePath(), out, error)) << error;
  ASSERT_EQ(out.width, FinishWorld::kSnap);
  EXPECT_EQ(out.pixels[0], coral);
  // Where the shot is clear the card shows; where the model is, the shot.
  int clear = 0, model = 0;
  const auto& snap = shown->GetPixels32();
  // Starts at 1 because pixel 0 belongs to the foreground. Pixels with an alpha between 0 and 255,
  // as on a model's soft edge, mix shot and card and are left unchecked.
  for (size_t i = 1; i < snap.size(); ++i) {
    if (snap[i].a == 0) {
      EXPECT_EQ(out.pixels[i], grey);
      ++clear;
    } else if (snap[i].a == 255) {
      EXPECT_EQ(out.pixels[i], snap[i]);
      ++model;
    }
  }
  // Both counts must be above 0, or the loop could pass on an empty shot or a fully covered one
  // without having compared the two cases.
  EXPECT_GT(clear, 0);
  EXPECT_GT(model, 0);
}

TEST(UIFinishTest, ShareWritesNothingWithoutAShotOrWithFramesOfAnotherSize) {
  struct Case {
    const char* name;
    bool shot;
    int frameSize;
    const char* logged;
  };
  // Each case breaks one condition only. The first has frames of the right size but no shot; the
  // second has a 32-pixel shot and 64-pixel frames. The logged text tells which check stopped the
  // share.
  const Case cases[] = {
      {"no snapshot", false, FinishWorld::kSnap, "no snapshot to share"},
      {"frames of another size", true, FinishWorld::kSnap * 2, "AlphaBlend only works with two equal sized images"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the case that takes a shot needs a graphics context; the other can run without one.
    if (c.shot) {
      ASSERT_TRUE(Engine::GraphicsContext::Ensure());
    }
    FinishWorld w(5);
    w.share->shareImageBg = Flat(c.frameSize, Color32(1, 2, 3, 255));
    w.share->shareImageFg = Flat(c.frameSize, Color32(0, 0, 0, 0));
    int calls = 0;
    Engine::ShareSheet::SetHandler([&](const std::string&) {
      ++calls;
      return Engine::ShareSheet::Result::Opened;
    });
    ASSERT_TRUE(w.FinishLevel());
    if (c.shot) w.finish->SnapShot();
    w.share->Show(w.world.levelTemplate);
    EXPECT_EQ(w.share->image->texture != nullptr, c.shot);
    Engine::LogCapture cap;
    EXPECT_FALSE(w.share->Share());
    EXPECT_TRUE(cap.Contains(c.logged)) << c.logged;
    // A failed share must leave no trace: no file at the temporary path, and no call to the share
    // sheet, which would otherwise be handed a picture that was never written.
    EXPECT_FALSE(fs::exists(UIUtils::GetTempSharePath()));
    EXPECT_EQ(calls, 0);
  }
}

TEST(UIFinishTest, BundledShareFramesHaveOneSizeAndAClearMiddle) {
  Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
  auto bg = Texture2D::LoadResource("textures/share/ShareBg");
  auto fg = Texture2D::LoadResource("textures/share/ShareFg");
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(fg, nullptr);
  EXPECT_EQ(bg->width(), fg->width());
  EXPECT_EQ(bg->height(), fg->height());
  // The card is opaque in the middle, where it must fill in behind the model. The frame is clear
  // there and opaque at its left edge.
  EXPECT_EQ(bg->GetPixel32(bg->width() / 2, bg->height() / 2).a, 255);
  EXPECT_EQ(fg->GetPixel32(fg->width() / 2, fg->height() / 2).a, 0);
  EXPECT_EQ(fg->GetPixel32(0, fg->height() / 2).a, 255);
  // The snapshot frames the model inside its margin: the frame drawn over it keeps all of that clear.
  const float margin = UISnapshotsManager().snapModelMargin;
  // Rounding goes outwards, so a pixel partly inside the model's area is checked too. For example,
  // a margin of 0.1 on a width of 1024 gives 102.4 and 921.6, and the columns run from 102 up to,
  // but not including, 922.
  const int x0 = int(std::floor(margin * fg->width())), x1 = int(std::ceil((1 - margin) * fg->width()));
  const int y0 = int(std::floor(margin * fg->height())), y1 = int(std::ceil((1 - margin) * fg->height()));
  int covered = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) covered += fg->GetPixel32(x, y).a != 0;
  EXPECT_EQ(covered, 0) << "pixels of the frame over the model's place";
}

}  // namespace
