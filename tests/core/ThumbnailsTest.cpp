// The gallery pictures: rendered by vermelo-thumbnails from the levels, one per catalogue level
// under the name its template gives, one per group, none left over; a fresh render matches the
// committed picture (within a tolerance: another Mesa may round a few pixels differently) and
// two renders on one machine give the same bytes. The catalogue check fails on a picture that
// was never made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/Level.h"
#include "engine/assets/Resources.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Reads raw bytes with no newline conversion. A path that cannot be opened gives an empty string
// rather than an error.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Output and exit status of a command.
int RunCommand(const std::string& cmd, std::string& out) {
  // Standard error is joined to standard output, so a test can look for a message without knowing
  // which stream the tool wrote it to.
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  out.clear();
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the command and returns a wait status, from which the exit code is unpacked.
  // A command ended by a signal gives -1, as does a failed popen, so neither passes for the 0 or 1
  // the tests expect.
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Thumbnails : ::testing::Test {
  void SetUp() override {
    Resources::UnloadAll();
    Resources::SetRoot(VERMELO_ASSETS_DIR);
    // The process id keeps test processes running side by side out of each other's folder. An
    // earlier process may have had the same id, so leftovers are removed before the folder is
    // made.
    dir = fs::temp_directory_path() / ("vermelo-thumbnails-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    Resources::UnloadAll();
    Resources::SetRoot(VERMELO_ASSETS_DIR);
  }
  static std::string Tool(const char* name) {
    fs::path tool = fs::path(VERMELO_BINARY_DIR) / name;
    // ASSERT cannot be used in a function that returns a value, so a missing tool is recorded as a
    // failure and the command is still built. The quotes keep a path with spaces one word for the
    // shell.
    if (!fs::exists(tool)) ADD_FAILURE() << tool << " is not built";
    return "'" + tool.string() + "'";
  }
  fs::path dir;
};

TEST_F(Thumbnails, EveryLevelAndGroupHasItsRenderedPictureAndNoneIsLeftOver) {
  auto meta = Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  auto groups = meta->levelsGroups;
  // The daily group is held apart from the list but needs a picture too. groups is a copy, so
  // adding to it leaves the loaded MetaDef as it was.
  groups.push_back(meta->dailyLevelGroup);
  // A set, so a picture named more than once is loaded once below, and the scan of the folder at
  // the end can look names up.
  std::set<std::string> named;
  for (const auto& group : groups) {
    ASSERT_TRUE(group);
    EXPECT_EQ(group->thumb, "thumbnails/" + group->resourceName);
    named.insert(group->thumb);
    for (const LevelDef& def : group->levels) {
      GameObject* root = Resources::LoadTemplate(def.LevelId());
      ASSERT_TRUE(root) << def.LevelId();
      Level* level = root->GetComponent<Level>();
      ASSERT_TRUE(level) << def.LevelId();
      EXPECT_EQ(level->thumbnail, "thumbnails/" + def.LevelId());
      named.insert(level->thumbnail);
    }
  }
  for (const std::string& name : named) {
    auto picture = Texture2D::LoadResource(name);
    ASSERT_TRUE(picture) << name << " is not rendered: run vermelo-thumbnails";
    EXPECT_EQ(picture->width(), 256) << name;
    EXPECT_EQ(picture->height(), 256) << name;
    // Transparent around the model, the model itself opaque.
    EXPECT_EQ(picture->GetPixel32(0, 0).a, 0) << name;
    EXPECT_EQ(picture->GetPixel32(255, 255).a, 0) << name;
    // Counts fully opaque pixels, leaving out half-transparent edges. The limit is 65536 / 10 =
    // 6553, so a picture passes from 6554 opaque pixels on.
    int opaque = 0;
    for (const Color32& p : picture->GetPixels32()) opaque += p.a == 255;
    EXPECT_GT(opaque, 256 * 256 / 10) << name << " shows almost nothing";
  }
  // The reverse check: thumbnails/House.png has the stem House and must be found in the set as
  // "thumbnails/House".
  for (auto& e : fs::directory_iterator(fs::path(VERMELO_ASSETS_DIR) / "thumbnails"))
    EXPECT_TRUE(named.count("thumbnails/" + e.path().stem().string()))
        << e.path() << " is not the picture of a level or group of the catalogue";
}

TEST_F(Thumbnails, ARenderMatchesTheCommittedPictureAndRepeatsItselfExactly) {
  const std::string tool = Tool("vermelo-thumbnails");
  std::string out;
  // Both runs write to folders of their own, so the second cannot overwrite the first before the
  // two are compared.
  for (const char* run : {"a", "b"})
    ASSERT_EQ(RunCommand(tool + " --level House --out '" + (dir / run).string() + "'", out), 0) << out;
  EXPECT_FALSE(fs::exists(dir / "a" / "LevelGroup_Basics.png")) << "one level asked, groups left alone";
  // Comparing inside EXPECT_TRUE keeps the raw PNG bytes out of the failure message, which
  // EXPECT_EQ would print.
  EXPECT_TRUE(Bytes(dir / "a" / "House.png") == Bytes(dir / "b" / "House.png")) << "two renders differ";

  Image fresh, committed;
  std::string error;
  ASSERT_TRUE(Png::Load((dir / "a" / "House.png").string(), fresh, error)) << error;
  ASSERT_TRUE(Png::Load(VERMELO_ASSETS_DIR "/thumbnails/House.png", committed, error)) << error;
  // The loop below uses one index for both pictures, so the sizes must agree before it runs.
  ASSERT_EQ(fresh.width, committed.width);
  ASSERT_EQ(fresh.height, committed.height);
  size_t far = 0;
  double total = 0;
  for (size_t i = 0; i < fresh.pixels.size(); ++i) {
    const Color32 a = fresh.pixels[i], b = committed.pixels[i];
    // A pixel's difference is that of its worst channel. For (200, 100, 50, 255) against (190,
    // 140, 50, 255) it is 40, which adds 40 to the total and, being over 32, counts the pixel as
    // far off.
    int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
    total += d;
    far += d > 32;
  }
  // The two limits catch different changes: the mean a slight shift over the whole picture, the
  // count a strong change in a small area. At 256 by 256 the count must stay below 655 pixels.
  EXPECT_LT(total / double(fresh.pixels.size()), 2.0) << "the model is drawn differently: rerun vermelo-thumbnails";
  EXPECT_LT(far, fresh.pixels.size() / 100) << "the model is drawn differently: rerun vermelo-thumbnails";
}

// A catalogue of one level whose template names a picture that does not exist yet.
TEST_F(Thumbnails, TheCatalogueCheckFailsUntilThePicturesExist) {
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before a
  // tool is run. Writing to an existing path replaces the file, which the last part of this test
  // uses.
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel) << text;
  };
  write("records/MetaDef.json", R"({"type": "MetaDef", "levelsGroups": ["G"], "dailyLevelGroup": "D"})");
  write("records/G.json",
        R"({"type": "LevelGroup", "thumb": "thumbnails/G", "levels": [{"template": {"template": "House"}}]})");
  // The daily group has no levels and names no picture, so G and House are the two pictures the
  // check can miss.
  write("records/D.json", R"({"type": "LevelGroup", "levels": []})");
  write("templates/House.json",
        R"({"type": "Template", "root": {"name": "House", "components": [{"type": "Level", "thumbnail": "thumbnails/House"}],
          "children": [{"name": "Walls", "components": [{"type": "LevelPaintTarget", "mesh": "models/House.glb#Walls"}]}]}})");
  fs::create_directories(dir / "models");
  fs::copy_file(fs::path(VERMELO_ASSETS_DIR) / "models" / "House.glb", dir / "models" / "House.glb");
  const std::string check = Tool("vermelo-check-levels") + " --assets '" + dir.string() + "'";
  std::string out;
  // Names and pictures are reported separately: the output says OK for the names while the missing
  // pictures alone make the exit status 1.
  EXPECT_EQ(RunCommand(check, out), 1);
  EXPECT_NE(out.find("OK 😃"), std::string::npos) << out;  // the names themselves are right
  EXPECT_NE(out.find("Missing or unreadable pictures (2): thumbnails/G thumbnails/House\n"), std::string::npos) << out;

  fs::create_directories(dir / "thumbnails");
  // The check asks whether a picture is there and readable, not what it shows, so the House
  // picture can stand in for the group's.
  for (const char* name : {"G", "House"})
    fs::copy_file(fs::path(VERMELO_ASSETS_DIR) / "thumbnails" / "House.png", dir / "thumbnails" / (std::string(name) + ".png"));
  EXPECT_EQ(RunCommand(check, out), 0) << out;
  EXPECT_EQ(out.find("Missing"), std::string::npos) << out;

  // A level with nothing to paint could never end: the check refuses it by name.
  write("records/G.json", R"({"type": "LevelGroup", "name": "G", "thumb": "thumbnails/G",
    "levels": [{"template": {"template": "House"}}, {"template": {"template": "Empty"}}]})");
  write("templates/Empty.json", R"({"type": "Template", "root": {"name": "Empty",
    "components": [{"type": "Level", "thumbnail": "thumbnails/Empty"}], "children": [{"name": "Stand"}]}})");
  // With a picture in place for Empty, the failure below can come only from its template, whose
  // one child has no LevelPaintTarget.
  fs::copy_file(dir / "thumbnails" / "House.png", dir / "thumbnails" / "Empty.png");
  EXPECT_EQ(RunCommand(check, out), 1) << out;
  EXPECT_NE(out.find("level Empty from group G has no template: "), std::string::npos) << out;
  EXPECT_NE(out.find("a level needs at least one paint target"), std::string::npos) << out;
  EXPECT_NE(out.find("Errors found!"), std::string::npos) << out;
}

}  // namespace
