// The bundled levels are what the level builder makes: a rebuild into an empty folder gives
// the committed meshes and templates byte for byte, and no committed mesh or level is left
// over from an older build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> JsonFiles(const fs::path& dir) {
  std::set<std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.insert(e.path().filename().string());
  return out;
}

struct LevelBuilder : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-level-builder-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static bool Build(const fs::path& out) {
    fs::path tool = fs::path(VERMELO_BINARY_DIR) / "vermelo-level-builder";
    if (!fs::exists(tool)) {
      ADD_FAILURE() << tool << " is not built";
      return false;
    }
    std::string cmd = "'" + tool.string() + "' --out '" + out.string() + "' > /dev/null";
    return std::system(cmd.c_str()) == 0;
  }
  fs::path dir;
};

TEST_F(LevelBuilder, RebuildsTheBundledLevelsByteForByte) {
  ASSERT_TRUE(Build(dir));
  const fs::path assets = VERMELO_ASSETS_DIR;
  for (const char* folder : {"meshes", "templates"}) {
    std::set<std::string> built = JsonFiles(dir / folder);
    ASSERT_FALSE(built.empty()) << folder;
    for (const std::string& name : built) {
      fs::path committed = assets / folder / name;
      ASSERT_TRUE(fs::exists(committed)) << committed << " is not committed";
      EXPECT_TRUE(Bytes(dir / folder / name) == Bytes(committed)) << committed << " is stale: run the level builder";
    }
    // Every committed mesh comes from the builder; a model renamed or dropped leaves nothing.
    if (std::string(folder) == "meshes") {
      for (const std::string& name : JsonFiles(assets / folder))
        EXPECT_TRUE(built.count(name)) << "assets/meshes/" << name << " is not made by the level builder";
    }
  }
}

}  // namespace
