// Snapshots taken with a real camera on the offscreen renderer, stored as PNG files and loaded
// back into the manager's cache one at a time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../ar/ARWorld.h"
#include "core/Level.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "ui/UISnapshotsManager.h"
#include "ui/UIUtils.h"

namespace fs = std::filesystem;
using Engine::Color32;

namespace {

constexpr Color32 kRed(255, 0, 0, 255);
constexpr Color32 kBlue(0, 0, 255, 255);

TEST(SnapshotGeometry, CaptureIsScaledUpOnShortScreensByAWholeFactor) {
  struct Case {
    int sw, sh, fileHeight, scale, w, h;
  };
  const Case cases[] = {
      {1080, 1920, 1024, 1, 1080, 1920},
      {480, 800, 2048, 2, 960, 1600},
      {480, 800, 1000, 1, 480, 800},  // shorter, but not twice: no scaling
      {480, 800, 800, 1, 480, 800},
  };
  for (const Case& c : cases) {
    auto got = UISnapshotsManager::CaptureSize(c.sw, c.sh, c.fileHeight);
    EXPECT_EQ(got.scale, c.scale);
    EXPECT_EQ(got.width, c.w);
    EXPECT_EQ(got.height, c.h);
  }
}

TEST(SnapshotGeometry, ZoneIsASquareOfTheScreenHeightShiftedUp) {
  struct Case {
    float ratio, delta, x0, y0, zw, zh;
  };
  const Case cases[] = {
      {0.5f, 0.0f, 0.05556f, 0.25f, 0.88889f, 0.5f},
      {0.5f, 0.1f, 0.05556f, 0.35f, 0.88889f, 0.5f},  // a fifth of the side up
      {0.8f, 0.0f, 0.0f, 0.21875f, 1.0f, 0.5625f},    // capped by the screen's aspect
      {0.0f, 0.2f, 0.5f, 0.5f, 0.0f, 0.0f},           // no square, and no NaN either
  };
  for (const Case& c : cases) {
    auto z = UISnapshotsManager::SnapshotZone(1080, 1920, 1080, 1920, c.ratio, c.delta);
    EXPECT_NEAR(z.x0, c.x0, 1e-4);
    EXPECT_NEAR(z.y0, c.y0, 1e-4);
    EXPECT_NEAR(z.zw, c.zw, 1e-4);
    EXPECT_NEAR(z.zh, c.zh, 1e-4);
    // In capture pixels the zone is a square.
    EXPECT_NEAR(z.zw * 1080, z.zh * 1920, 1e-2);
  }
}

// A 90x160 screen, an orthographic snapshot camera ten units high (16 pixels a unit) and a
// 2x2 unlit square in the middle; snapshots are 40x40 of the central 80x80 pixels.
class SnapshotsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Engine::GraphicsContext::Ensure()) << Engine::GraphicsContext::Description();
    dir = fs::temp_directory_path() / ("vermelo-snaps-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
    Engine::Time::Reset();
    Engine::Screen::SetSize(90, 160);

    Engine::GameObject* camGo = scene.CreateGameObject("SnapCam");
    camGo->transform()->SetPosition({0, 0, -5});
    cam = camGo->AddComponent<Engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->clearFlags = Engine::CameraClearFlags::Depth;
    cam->SetEnabled(false);  // drawn only for snapshots

    Engine::GameObject* model = scene.CreateGameObject("Model");
    model->AddComponent<Engine::MeshFilter>()->SetMesh(Engine::MeshBuilder::Box({2, 2, 0.1f}, 1));
    material = std::make_shared<Engine::Material>("Unlit");
    material->SetColor(kRed.ToColor());
    model->AddComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);

    Engine::GameObject* go = scene.CreateGameObject("Snapshots");
    go->SetActive(false);
    manager = go->AddComponent<UISnapshotsManager>();
    manager->snapCam = cam;
    manager->snapFileWidth = 40;
    manager->snapFileHeight = 40;
    manager->snapHeightRatio = 0.5f;
    go->SetActive(true);
    ASSERT_EQ(UISnapshotsManager::Instance(), manager);

    house = Level("House");
    tree = Level("Tree");
  }
  void TearDown() override {
    Engine::Screen::Reset();
    fs::remove_all(dir);
  }

  ::Level* Level(const std::string& name) { return store.CreateGameObject(name)->AddComponent<::Level>(); }

  // Frames until `done`; loads finish on a worker, so the loop waits for it, without deadline.
  template <class F>
  bool RunUntil(F&& done) {
    for (int i = 0; i < 20000; ++i) {
      if (done()) return true;
      scene.Frame(1 / 60.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
  }
  bool Cached(::Level* level) { return manager->snapshotDic.count(level) > 0; }

  fs::path dir;
  Engine::Scene scene;
  Engine::Scene store{false};
  Engine::Camera* cam = nullptr;
  std::shared_ptr<Engine::Material> material;
  UISnapshotsManager* manager = nullptr;
  ::Level* house = nullptr;
  ::Level* tree = nullptr;
};

TEST_F(SnapshotsTest, ShotIsTheSquareAroundTheModelOnATransparentBackground) {
  Engine::LogCapture cap;
  ASSERT_TRUE(manager->TakeSnapShot(house));
  const std::string path = UIUtils::GetLevelSnapShotPath(house);
  EXPECT_TRUE(cap.Contains("Took screenshot to: " + path, Engine::LogLevel::Info));
  EXPECT_EQ(cam->clearFlags, Engine::CameraClearFlags::Depth);
  EXPECT_EQ(cam->targetTexture, nullptr);

  Engine::Image img;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(path, img, error)) << error;
  ASSERT_EQ(img.width, 40);
  ASSERT_EQ(img.height, 40);
  auto at = [&](int x, int y) { return img.pixels[size_t(y) * 40 + size_t(x)]; };
  // The square is 32 of the zone's 80 pixels: 16 of the file's 40, in its middle.
  EXPECT_EQ(at(20, 20), kRed);
  EXPECT_EQ(at(13, 20), kRed);
  EXPECT_EQ(at(20, 26), kRed);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 39}, std::pair{10, 20}, std::pair{20, 30}})
    EXPECT_EQ(at(x, y).a, 0) << x << "," << y;
}

TEST_F(SnapshotsTest, ShiftedZoneMovesTheModelDownInThePicture) {
  manager->snapDeltaHeightRatio = 0.25f;  // half the zone up: 40 capture pixels, 20 file pixels
  ASSERT_TRUE(manager->TakeSnapShot(house));
  Engine::Image img;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(UIUtils::GetLevelSnapShotPath(house), img, error)) << error;
  auto at = [&](int x, int y) { return img.pixels[size_t(y) * 40 + size_t(x)]; };
  EXPECT_EQ(at(20, 20).a, 0);
  EXPECT_EQ(at(20, 5), kRed);
}

TEST_F(SnapshotsTest, ShotIsCachedOnceLoadedAndReplacedByTheNextShot) {
  EXPECT_EQ(manager->GetSnapshot(house), nullptr);  // no file yet: the load fails quietly
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));

  ASSERT_TRUE(manager->TakeSnapShot(house));
  ASSERT_EQ(manager->levelsToLoad.size(), 1u);
  ASSERT_TRUE(RunUntil([&] { return manager->GetSnapshot(house) != nullptr; }));
  Engine::Texture2D* first = manager->GetSnapshot(house);
  EXPECT_EQ(first->width(), 40);
  EXPECT_EQ(first->GetPixel32(20, 20), kRed);

  material->SetColor(kBlue.ToColor());
  ASSERT_TRUE(manager->TakeSnapShot(house));
  EXPECT_FALSE(Cached(house));  // the old picture is gone at once
  ASSERT_TRUE(RunUntil([&] { return manager->GetSnapshot(house) != nullptr; }));
  EXPECT_EQ(manager->GetSnapshot(house)->GetPixel32(20, 20), kBlue);
  EXPECT_TRUE(manager->levelsToLoad.empty());
}

// A shot taken while the same level is loading must not end with the earlier picture cached.
TEST_F(SnapshotsTest, ShotDuringTheLoadOfItsLevelEndsWithTheNewPicture) {
  ASSERT_TRUE(manager->TakeSnapShot(house));
  scene.Frame(1 / 60.0f);  // the load of the red picture starts
  material->SetColor(kBlue.ToColor());
  ASSERT_TRUE(manager->TakeSnapShot(house));
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));
  ASSERT_NE(manager->GetSnapshot(house), nullptr);
  EXPECT_EQ(manager->GetSnapshot(house)->GetPixel32(20, 20), kBlue);
}

TEST_F(SnapshotsTest, QueuedLevelsLoadOneAfterTheOther) {
  ASSERT_TRUE(manager->TakeSnapShot(house));
  ASSERT_TRUE(manager->TakeSnapShot(tree));
  manager->GetSnapshot(house);  // already queued: not twice
  ASSERT_EQ(manager->levelsToLoad.size(), 2u);
  EXPECT_EQ(manager->levelsToLoad[0].get(), house);

  bool treeBeforeHouse = false, treeWithHouse = false;
  ASSERT_TRUE(RunUntil([&] {
    if (Cached(tree) && !Cached(house)) treeBeforeHouse = true;
    if (!Cached(house)) {
      EXPECT_EQ(manager->levelsToLoad.front().get(), house);
    }
    if (Cached(house) && !treeWithHouse) {
      treeWithHouse = true;
      // The tree's load starts only in a frame after the house's ended.
      EXPECT_FALSE(Cached(tree));
      EXPECT_EQ(manager->levelsToLoad.size(), 1u);
    }
    return Cached(tree);
  }));
  EXPECT_FALSE(treeBeforeHouse);
  EXPECT_TRUE(manager->levelsToLoad.empty());
}

// Every finished level's picture used to stay loaded for the whole run: the cache holds a few,
// dropping the one asked for longest ago; a dropped one loads again when asked for.
TEST_F(SnapshotsTest, TheCacheKeepsOnlyTheMostRecentlyUsedSnapshots) {
  manager->maxCachedSnapshots = 2;
  ::Level* boat = Level("Boat");
  ::Level* duck = Level("Duck");
  for (::Level* l : {house, tree}) ASSERT_TRUE(manager->TakeSnapShot(l));
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));
  ASSERT_TRUE(Cached(house) && Cached(tree));
  ASSERT_NE(manager->GetSnapshot(house), nullptr);  // the house is used again: the tree is older
  ASSERT_TRUE(manager->TakeSnapShot(boat));
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));
  EXPECT_EQ(manager->snapshotDic.size(), 2u);
  EXPECT_TRUE(Cached(house) && Cached(boat));
  EXPECT_FALSE(Cached(tree));
  ASSERT_TRUE(manager->TakeSnapShot(duck));
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));
  EXPECT_EQ(manager->snapshotDic.size(), 2u);
  EXPECT_TRUE(Cached(boat) && Cached(duck));
  // The dropped tree comes back from its file, whole.
  EXPECT_EQ(manager->GetSnapshot(tree), nullptr);
  ASSERT_TRUE(RunUntil([&] { return manager->GetSnapshot(tree) != nullptr; }));
  EXPECT_EQ(manager->GetSnapshot(tree)->GetPixel32(20, 20), kRed);
  EXPECT_EQ(manager->snapshotDic.size(), 2u);
}

TEST_F(SnapshotsTest, MissingOrDamagedFilesLeaveTheQueueWithoutACacheEntry) {
  fs::create_directories(UIUtils::GetLevelSnapShotDirectory());
  std::ofstream(UIUtils::GetLevelSnapShotPath(tree)) << "not a png";
  Engine::LogCapture cap;
  manager->GetSnapshot(house);
  manager->GetSnapshot(tree);
  ASSERT_TRUE(RunUntil([&] { return manager->levelsToLoad.empty(); }));
  EXPECT_TRUE(manager->snapshotDic.empty());
  EXPECT_EQ(cap.Count("Failed to load snapshot"), 2);
  // Asked again, it is queued again.
  EXPECT_EQ(manager->GetSnapshot(tree), nullptr);
  EXPECT_EQ(manager->levelsToLoad.size(), 1u);
}

TEST_F(SnapshotsTest, ClearingTheCacheStopsTheLoadAndForgetsEverything) {
  ASSERT_TRUE(manager->TakeSnapShot(house));
  ASSERT_TRUE(manager->TakeSnapShot(tree));
  ASSERT_TRUE(RunUntil([&] { return Cached(house); }));
  ASSERT_FALSE(Cached(tree));  // its load is under way or about to start
  static_cast<AppController::SnapshotCache*>(manager)->ClearCache();
  EXPECT_TRUE(manager->snapshotDic.empty());
  EXPECT_TRUE(manager->levelsToLoad.empty());
  for (int i = 0; i < 30; ++i) scene.Frame(1 / 60.0f);
  EXPECT_TRUE(manager->snapshotDic.empty());
  // Loads work as before afterwards.
  manager->GetSnapshot(tree);
  ASSERT_TRUE(RunUntil([&] { return Cached(tree); }));
}

TEST_F(SnapshotsTest, LoadInterruptedBySwitchingTheManagerOffResumesWhenBack) {
  ASSERT_TRUE(manager->TakeSnapShot(house));
  scene.Frame(1 / 60.0f);
  manager->gameObject()->SetActive(false);
  manager->gameObject()->SetActive(true);
  ASSERT_TRUE(RunUntil([&] { return Cached(house); }));
}

TEST_F(SnapshotsTest, NothingIsWrittenWithoutALevelOrACamera) {
  Engine::LogCapture cap;
  EXPECT_FALSE(manager->TakeSnapShot(nullptr));
  manager->snapCam = nullptr;
  EXPECT_FALSE(manager->TakeSnapShot(house));
  EXPECT_TRUE(cap.Contains("no snapshot camera", Engine::LogLevel::Error));
  EXPECT_FALSE(fs::exists(UIUtils::GetLevelSnapShotDirectory()));
}

// In AR the level is shot over the camera picture: no transparent background is left, and
// both cameras are given back as they were.
TEST(SnapshotsInAr, ShotGoesOverTheCameraPicture) {
  ASSERT_TRUE(Engine::GraphicsContext::Ensure()) << Engine::GraphicsContext::Description();
  ARWorld w;
  fs::path dir = fs::temp_directory_path() / ("vermelo-snaps-ar-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  Engine::Application::SetPersistentDataPath(dir.string());
  Engine::GameObject* go = w.scene->CreateGameObject("Snapshots");
  go->SetActive(false);
  auto* snapCam = w.scene->CreateGameObject("SnapCam")->AddComponent<Engine::Camera>();
  snapCam->clearFlags = Engine::CameraClearFlags::Depth;
  snapCam->SetEnabled(false);
  auto* manager = go->AddComponent<UISnapshotsManager>();
  manager->snapCam = snapCam;
  manager->arDirector = w.director;
  manager->snapFileWidth = manager->snapFileHeight = 32;
  go->SetActive(true);
  w.Play();

  auto transparentPixels = [&] {
    Engine::Image img;
    std::string error;
    EXPECT_TRUE(Engine::Png::Load(UIUtils::GetLevelSnapShotPath(w.levelTemplate), img, error)) << error;
    int n = 0;
    for (const Color32& c : img.pixels) n += c.a == 0;
    return n;
  };
  ASSERT_TRUE(manager->TakeSnapShot(w.levelTemplate));
  EXPECT_GT(transparentPixels(), 0);  // outside AR the background is clear

  ASSERT_TRUE(w.StartAndPlace());
  w.Frames(2);
  Engine::Camera* arCam = w.Controller()->camFollower->arCam.get();
  ASSERT_NE(arCam, nullptr);
  auto arTarget = arCam->targetTexture;
  ASSERT_TRUE(manager->TakeSnapShot(w.levelTemplate));
  EXPECT_EQ(transparentPixels(), 0);
  EXPECT_EQ(arCam->targetTexture, arTarget);
  EXPECT_EQ(snapCam->clearFlags, Engine::CameraClearFlags::Depth);
  EXPECT_EQ(snapCam->targetTexture, nullptr);
  fs::remove_all(dir);
}

}  // namespace
