// The interface pictures are what the art tool draws: a rebuild gives the committed bytes, and
// every picture the screens name is there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/Png.h"

namespace fs = std::filesystem;

namespace {

// Reads the file in binary mode so nothing is translated. A file that cannot be opened gives an
// empty string rather than an error, so callers must test for that themselves.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kTool = fs::path(VERMELO_BINARY_DIR) / "vermelo-ui-art";
const fs::path kCommitted = fs::path(VERMELO_ASSETS_DIR) / "textures" / "ui";

TEST(UiArt, RedrawingAPictureGivesTheCommittedBytes) {
  ASSERT_TRUE(fs::exists(kTool)) << kTool << " is not built";
  // The process id keeps test processes running at the same time out of each other's output.
  fs::path dir = fs::temp_directory_path() / ("vermelo-ui-art-" + std::to_string(::getpid()));
  // Two runs into separate directories let the checks below tell output that varies between runs
  // from committed pictures that are out of date.
  for (const char* run : {"a", "b"}) {
    std::string cmd = "'" + kTool.string() + "' --only Gem --only Panel --out '" + (dir / run).string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  for (const char* name : {"Gem.png", "Panel.png"}) {
    std::string a = Bytes(dir / "a" / "textures" / "ui" / name);
    // Two missing files would both read as empty and compare equal, so emptiness is ruled out
    // first.
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, Bytes(dir / "b" / "textures" / "ui" / name)) << name;
    EXPECT_EQ(a, Bytes(kCommitted / name)) << name << " is stale: rerun vermelo-ui-art";
  }
  EXPECT_FALSE(fs::exists(dir / "a" / "textures" / "ui" / "Cog.png")) << "--only draws just those";
  // An unknown picture name must make the tool exit with a failure status, not quietly draw
  // nothing.
  EXPECT_NE(std::system(("'" + kTool.string() + "' --only NoSuchPicture --out '" + dir.string() + "' 2> /dev/null").c_str()), 0);
  fs::remove_all(dir);
}

TEST(UiArt, CommittedPicturesExistAndHaveVisibleBodies) {
  for (const char* name : {"Panel", "Button", "Rounded", "Circle", "Gem", "Cog", "Padlock", "Cross",
                           "BackArrow", "UpArrow", "ArCube", "Star", "Check", "Done", "Badge", "Shadow"}) {
    Engine::Image img;
    std::string error;
    ASSERT_TRUE(Engine::Png::Load((kCommitted / (std::string(name) + ".png")).string(), img, error)) << error;
    // Something is drawn, and the corners stay clear so tiles never show a square edge.
    size_t solid = 0;
    // Counts fully opaque pixels only; a pixel with alpha 254 adds nothing.
    for (const Engine::Color32& c : img.pixels) solid += c.a == 255;
    // The shadow is exempt from the opaque-body check but not from the corner checks. For the
    // others, a 64 by 64 picture has 4096 pixels and needs more than 512 opaque ones.
    if (std::string(name) != "Shadow") {
      EXPECT_GT(solid, img.pixels.size() / 8) << name;
    }
    EXPECT_EQ(img.pixels.front().a, 0) << name;
    EXPECT_EQ(img.pixels.back().a, 0) << name;
  }
}

}  // namespace
