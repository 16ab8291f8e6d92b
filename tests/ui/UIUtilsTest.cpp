// The snapshot file layout, safe file names from level names, and the picture operations of
// sharing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/Level.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "ui/UIUtils.h"

namespace fs = std::filesystem;
using Engine::Color32;
using Engine::Texture2D;

namespace {

class UIUtilsTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-uiutils-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Engine::Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::shared_ptr<Texture2D> Flat(int w, int h, Color32 c) {
    auto t = std::make_shared<Texture2D>(w, h);
    t->SetPixels32(std::vector<Color32>(size_t(w) * size_t(h), c));
    return t;
  }

  fs::path dir;
};

TEST_F(UIUtilsTest, PathsOfTheSnapshotFolder) {
  Engine::Scene store(false);
  auto* level = store.CreateGameObject("House")->AddComponent<Level>();
  const std::string snaps = dir.string() + "/snapshots";
  EXPECT_EQ(UIUtils::GetLevelSnapShotDirectory(), snaps);
  EXPECT_EQ(UIUtils::GetLevelSnapShotPath(level), snaps + "/House.png");
  EXPECT_EQ(UIUtils::GetTempSharePath(), snaps + "/ShareTmp.png");
}

// Level names are designer text; the file they name must stay a plain file of the folder.
TEST_F(UIUtilsTest, LevelNamesBecomeSafeFileNames) {
  const std::string snaps = UIUtils::GetLevelSnapShotDirectory();
  const std::string unsafe[] = {
      "",
      ".",
      "..",
      "../../player",
      "/etc/passwd",
      "a/b",
      "a_b/",
      "back\\slash",
      std::string("nul\0byte", 8),
      "line\nbreak",
      "tab\there",
      "del\x7f",
      std::string(300, 'x'),
      std::string(150, 'x') + std::string(60, '\xc3') + "\xa9",
      "ShareTmp",  // the share picture's own name: every share would overwrite its snapshot
      "sharetmp",
  };
  std::set<std::string> seen;
  for (const std::string& name : unsafe) {
    SCOPED_TRACE(name);
    const std::string file = UIUtils::SnapshotFileName(name);
    EXPECT_FALSE(file.empty());
    EXPECT_LE(file.size() + 4, 255u);  // with ".png", within what file systems take
    EXPECT_EQ(file.find_first_of(std::string("/\\\0\n\t\x7f", 6)), std::string::npos);
    EXPECT_NE(file.find_first_not_of('.'), std::string::npos);
    EXPECT_EQ(fs::path(UIUtils::GetLevelSnapShotPath(name)).parent_path().string(), snaps);
    EXPECT_TRUE(seen.insert(file).second) << "two names share " << file;
    EXPECT_NE(UIUtils::GetLevelSnapShotPath(name), UIUtils::GetTempSharePath());
  }
  // A cut name does not end inside a UTF-8 sequence.
  // Appended rather than added: gcc 12 with precompiled headers warns falsely on the sum.
  std::string accented(199, 'x'), kept(199, 'x');
  accented.append("\xc3\xa9");
  kept.push_back('-');
  const std::string cut = UIUtils::SnapshotFileName(accented);
  EXPECT_EQ(cut.substr(0, 200), kept);

  // Plain names, also with spaces, accents and dots inside, are kept as they are.
  for (const std::string name : {"House", "Tree", "Ice Cream", "Île", "v1.2", "..x", "a..b", "ShareTmp2"})
    EXPECT_EQ(UIUtils::SnapshotFileName(name), name);
}

TEST_F(UIUtilsTest, BundledLevelNamesAreKeptAsFileNames) {
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(VERMELO_ASSETS_DIR) / "templates")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    EXPECT_EQ(UIUtils::SnapshotFileName(name), name);
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST_F(UIUtilsTest, SnapshotTextureIsReadFreshFromItsFileOrIsNone) {
  Engine::Scene store(false);
  auto* level = store.CreateGameObject("Tree")->AddComponent<Level>();
  EXPECT_EQ(UIUtils::GetLevelSnapShotTexture(level), nullptr);

  ASSERT_TRUE(UIUtils::WritePng(*Flat(5, 3, Color32(10, 20, 30, 128)), UIUtils::GetLevelSnapShotPath(level)));
  auto first = UIUtils::GetLevelSnapShotTexture(level);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 5);
  EXPECT_EQ(first->height(), 3);
  EXPECT_EQ(first->GetPixel32(4, 2), Color32(10, 20, 30, 128));

  ASSERT_TRUE(UIUtils::WritePng(*Flat(2, 2, Color32(1, 2, 3, 4)), UIUtils::GetLevelSnapShotPath(level)));
  auto second = UIUtils::GetLevelSnapShotTexture(level);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->width(), 2);

  std::ofstream(UIUtils::GetLevelSnapShotPath(level), std::ios::trunc) << "broken";
  Engine::LogCapture cap;
  EXPECT_EQ(UIUtils::GetLevelSnapShotTexture(level), nullptr);
}

TEST_F(UIUtilsTest, AlphaBlendIsSourceOverOnStraightColours) {
  struct Case {
    Color32 bottom, top, want;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}},      // nothing under: the top as it is
      {{9, 9, 9, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}},    // opaque top hides the bottom
      {{200, 100, 50, 255}, {0, 0, 0, 0}, {200, 100, 50, 255}},      // clear top shows the bottom
      {{0, 0, 255, 255}, {255, 0, 0, 51}, {51, 0, 204, 255}},        // 20% red over blue
      {{0, 0, 255, 128}, {255, 0, 0, 128}, {170, 0, 85, 192}},       // half over half
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},                    // nothing at all
  };
  for (const Case& c : cases) {
    auto bottom = Flat(2, 1, c.bottom), top = Flat(2, 1, c.top);
    auto out = UIUtils::AlphaBlend(*bottom, *top);
    ASSERT_NE(out, nullptr);
    const Color32 got = out->GetPixel32(1, 0);
    EXPECT_NEAR(got.r, c.want.r, 1);
    EXPECT_NEAR(got.g, c.want.g, 1);
    EXPECT_NEAR(got.b, c.want.b, 1);
    EXPECT_NEAR(got.a, c.want.a, 1);
    EXPECT_TRUE(out->mipmaps());
    EXPECT_EQ(bottom->GetPixel32(1, 0), c.bottom);  // inputs untouched
    EXPECT_EQ(top->GetPixel32(1, 0), c.top);
  }
}

TEST_F(UIUtilsTest, AlphaBlendRefusesImagesOfDifferentSizes) {
  for (auto [w, h] : {std::pair{4, 5}, std::pair{5, 4}}) {
    Engine::LogCapture cap;
    EXPECT_EQ(UIUtils::AlphaBlend(*Flat(4, 4, {}), *Flat(w, h, {})), nullptr);
    EXPECT_TRUE(cap.Contains("AlphaBlend only works with two equal sized images", Engine::LogLevel::Error));
  }
}

// An 8x8 source of four flat quadrants: green bottom-left, red top-left, blue and white right.
TEST_F(UIUtilsTest, TextureZoneResamplesFromTheBottomLeftCorner) {
  const Color32 green(0, 255, 0, 255), red(255, 0, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
  Texture2D source(8, 8, Engine::TextureFormat::ARGB32);
  std::vector<Color32> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) px.push_back(x < 4 ? (y < 4 ? green : red) : (y < 4 ? blue : white));
  source.SetPixels32(px);

  auto bottomLeft = UIUtils::GetTextureZone(source, 0, 0, 0.5f, 0.5f, 4, 4);
  EXPECT_EQ(bottomLeft->width(), 4);
  EXPECT_EQ(bottomLeft->height(), 4);
  EXPECT_EQ(bottomLeft->format(), Engine::TextureFormat::ARGB32);
  EXPECT_TRUE(bottomLeft->mipmaps());
  for (const Color32& c : bottomLeft->GetPixels32()) EXPECT_EQ(c, green);

  // Rows of the zone start at y0 and climb: a zone inside the top-left quadrant is all red.
  auto topLeft = UIUtils::GetTextureZone(source, 1 / 16.0f, 9 / 16.0f, 3 / 8.0f, 3 / 8.0f, 3, 2);
  EXPECT_EQ(topLeft->width(), 3);
  EXPECT_EQ(topLeft->height(), 2);
  for (const Color32& c : topLeft->GetPixels32()) EXPECT_EQ(c, red);

  // The whole source, halved: the first output pixel is the source's first, with no offset.
  auto whole = UIUtils::GetTextureZone(source, 0, 0, 1, 1, 2, 2);
  EXPECT_EQ(whole->GetPixel32(0, 0), green);
}

TEST_F(UIUtilsTest, WritingReplacesTheFileWholeAndMakesTheFolder) {
  const std::string path = UIUtils::GetTempSharePath();
  ASSERT_FALSE(fs::exists(UIUtils::GetLevelSnapShotDirectory()));
  ASSERT_TRUE(UIUtils::WritePng(*Flat(3, 3, Color32(1, 1, 1, 1)), path));
  ASSERT_TRUE(UIUtils::WritePng(*Flat(2, 2, Color32(7, 7, 7, 7)), path));
  Engine::Image img;
  std::string error;
  ASSERT_TRUE(Engine::Png::Load(path, img, error)) << error;
  EXPECT_EQ(img.width, 2);
  EXPECT_EQ(img.pixels[0], Color32(7, 7, 7, 7));
  EXPECT_EQ(std::distance(fs::directory_iterator(UIUtils::GetLevelSnapShotDirectory()), fs::directory_iterator()), 1);
}

}  // namespace
