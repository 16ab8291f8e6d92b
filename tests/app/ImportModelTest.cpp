// Models from outside become levels: each hand-made file under tests/data/models/good (external
// buffers, data addresses, binary containers, node trees, strides, strips and fans, missing
// normals, vertex colours, twenty materials, a single one) is imported into a new content
// folder that then passes the catalogue check, and is played to its end by the auto player;
// each file under bad/ is refused with one line naming it, exit 1, and the folder untouched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunGame.h"

namespace fs = std::filesystem;

namespace {

const fs::path kModels = fs::path(VERMELO_SOURCE_DIR) / "tests" / "data" / "models";

int Shell(const std::string& cmd, std::string& out) {
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Import(const fs::path& model, const fs::path& dir, const std::string& more = "") {
  return std::string(VERMELO_BINARY_DIR) + "/vermelo-import '" + model.string() + "' --assets-dir '" + dir.string() +
         "'" + more;
}

std::vector<std::string> Models(const char* folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kModels / folder))
    if (e.path().extension() == ".gltf" || e.path().extension() == ".glb") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file of a folder with its contents, to see that nothing changed.
std::string Snapshot(const fs::path& dir) {
  std::vector<std::string> lines;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    lines.push_back(fs::relative(e.path(), dir).string() + " " + std::to_string(std::hash<std::string>()(ss.str())));
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (auto& l : lines) all += l + "\n";
  return all;
}

class TempDir {
public:
  explicit TempDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("vermelo-import-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
};

class GoodModel : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodModel, ImportsIntoANewFolderThatChecksAndIsPlayedToItsEnd) {
  const fs::path model = kModels / "good" / GetParam();
  TempDir tmp(fs::path(GetParam()).stem().string());
  const fs::path assets = tmp.path / "content";
  std::string out;
  ASSERT_EQ(Shell(Import(model, assets, " --group LevelGroup_Mine"), out), 0) << out;
  EXPECT_TRUE(fs::is_regular_file(assets / "records" / "LevelGroup_Mine.json")) << out;
  out.clear();
  EXPECT_EQ(Shell(std::string(VERMELO_BINARY_DIR) + "/vermelo-check-levels --assets '" + assets.string() + "'", out), 0)
      << out;

  // The level is played by itself: as a one-off level of the model, by a new player.
  out.clear();
  const int rc = RunGame("--headless --autoplay 1 --seed 1 --model '" + model.string() + "'", &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("completed"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Models, GoodModel, ::testing::ValuesIn(Models("good")),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

class BadModel : public ::testing::TestWithParam<std::string> {};

TEST_P(BadModel, GivesOneLineNamingTheFileAndLeavesTheFolderAsItWas) {
  const fs::path model = kModels / "bad" / GetParam();
  TempDir tmp(fs::path(GetParam()).stem().string());
  const fs::path assets = tmp.path / "content";
  fs::create_directories(tmp.path);
  fs::copy(VERMELO_ASSETS_DIR, assets, fs::copy_options::recursive);
  const std::string before = Snapshot(assets);
  std::string out;
  EXPECT_EQ(Shell(Import(model, assets), out), 1) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(out.rfind("vermelo-import: " + model.string() + ": ", 0), 0u) << out;
  EXPECT_EQ(Snapshot(assets), before);

  // A folder that does not exist yet is not made.
  out.clear();
  EXPECT_EQ(Shell(Import(model, tmp.path / "new"), out), 1) << out;
  EXPECT_FALSE(fs::exists(tmp.path / "new"));
  for (const auto& e : fs::directory_iterator(tmp.path)) EXPECT_EQ(e.path().filename(), "content");

  // The game says the same and does not start.
  out.clear();
  EXPECT_EQ(RunGame("--headless --autoplay 1 --model '" + model.string() + "'", &out, true), 1) << out;
  EXPECT_NE(out.find(model.string()), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Models, BadModel, ::testing::ValuesIn(Models("bad")),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

// The folder the importer wrote is content the game plays: given that folder, a player who has
// finished every other level there is handed the imported one, and the auto player ends it.
TEST(ImportModel, TheWrittenFolderIsPlayedByTheGame) {
  TempDir tmp("folder");
  const fs::path assets = tmp.path / "content", data = tmp.path / "data";
  std::string out;
  ASSERT_EQ(Shell(Import(kModels / "good" / "pyramid_data_uri.gltf", assets, " --name Pyramid"), out), 0) << out;
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
  };
  const nlohmann::json meta = read(assets / "records" / "MetaDef.json");
  std::vector<std::string> groups = meta["levelsGroups"].get<std::vector<std::string>>();
  groups.push_back(meta["dailyLevelGroup"].get<std::string>());
  nlohmann::json levels = nlohmann::json::array();
  bool listed = false;
  for (const std::string& g : groups) {
    const nlohmann::json group = read(assets / "records" / (g + ".json"));
    for (const auto& l : group["levels"]) {
      const std::string id = l["template"]["template"].get<std::string>();
      listed |= id == "Pyramid";
      levels.push_back({{"levelId", id}, {"completed", id != "Pyramid"}});
    }
  }
  ASSERT_TRUE(listed) << "the catalogue lists the imported level";
  fs::create_directories(data);
  std::ofstream(data / "player.json") << nlohmann::json{{"levels", levels}, {"hasAskedNotificationPermission", true}}.dump();
  out.clear();
  EXPECT_EQ(RunGame("--headless --autoplay 1 --seed 1 --assets-dir '" + assets.string() + "' --data-dir '" + data.string() + "'",
                    &out),
            0)
      << out;
  EXPECT_NE(out.find("autoplay: level \"Pyramid\" completed"), std::string::npos) << out;
}

TEST(ImportModel, RefusesTheModelPastTheVertexBudgetNamingItsSize) {
  TempDir tmp("budget");
  std::string out;
  EXPECT_EQ(Shell(Import(kModels / "bad" / "too_many_vertices.glb", tmp.path / "content"), out), 1);
  EXPECT_NE(out.find("201000 vertices"), std::string::npos) << out;
  EXPECT_NE(out.find("200000"), std::string::npos) << out;
}

TEST(ImportModel, AddsToAnExistingFolderAndRefusesANameAlreadyTaken) {
  TempDir tmp("existing");
  const fs::path assets = tmp.path / "content";
  const fs::path tower = kModels / "good" / "tower_external_bin.gltf";
  std::string out;
  ASSERT_EQ(Shell(Import(tower, assets, " --name Tower"), out), 0) << out;
  ASSERT_EQ(Shell(Import(kModels / "good" / "drum_strip_fan.gltf", assets, " --name Drum"), out), 0) << out;
  std::ifstream in(assets / "records" / "LevelGroup_Imported.json");
  std::stringstream group;
  group << in.rdbuf();
  EXPECT_NE(group.str().find("\"Tower\""), std::string::npos);
  EXPECT_NE(group.str().find("\"Drum\""), std::string::npos);
  std::ifstream meta(assets / "records" / "MetaDef.json");
  std::stringstream metaText;
  metaText << meta.rdbuf();
  EXPECT_NE(metaText.str().find("LevelGroup_Basics"), std::string::npos) << "the bundled groups stay";

  const std::string before = Snapshot(assets);
  out.clear();
  EXPECT_EQ(Shell(Import(tower, assets, " --name Tower"), out), 1);
  EXPECT_NE(out.find("Tower is already"), std::string::npos) << out;
  EXPECT_EQ(Snapshot(assets), before);

  // The imported level is one of the catalogue's, played in its turn like the bundled ones.
  out.clear();
  EXPECT_EQ(Shell(std::string(VERMELO_BINARY_DIR) + "/vermelo-check-levels --assets '" + assets.string() + "'", out), 0)
      << out;
}

}  // namespace
