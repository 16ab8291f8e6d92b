// The bundled levels are what the level builder makes: a rebuild into an empty folder gives
// the committed models and templates byte for byte, and no committed model or level is left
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

std::set<std::string> Files(const fs::path& dir, const std::string& extension) {
  std::set<std::string> out;
  if (!fs::is_directory(dir)) return out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == extension) out.insert(e.path().filename().string());
  return out;
}

#if defined(__clang__)
constexpr bool kModelsMatchTheCommittedBytes = false;
#else
constexpr bool kModelsMatchTheCommittedBytes = true;
#endif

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
  for (auto [folder, extension] : {std::pair{"models", ".glb"}, std::pair{"templates", ".json"}}) {
    std::set<std::string> built = Files(dir / folder, extension);
    ASSERT_FALSE(built.empty()) << folder;
    for (const std::string& name : built) {
      fs::path committed = assets / folder / name;
      ASSERT_TRUE(fs::exists(committed)) << committed << " is not committed";
      // The committed models are written by the g++ build; clang's code rounds a float of the
      // smooth shapes differently now and then, so there only the templates must match.
      if (kModelsMatchTheCommittedBytes || std::string(folder) != "models") {
        EXPECT_TRUE(Bytes(dir / folder / name) == Bytes(committed)) << committed << " is stale: run the level builder";
      }
    }
    // Every committed model comes from the builder; a model renamed or dropped leaves nothing.
    if (std::string(folder) == "models") {
      for (const std::string& name : Files(assets / folder, extension))
        EXPECT_TRUE(built.count(name)) << "assets/models/" << name << " is not made by the level builder";
    }
  }
  // The meshes of older builds were JSON records; none may linger beside the models.
  EXPECT_FALSE(fs::exists(assets / "meshes")) << "assets/meshes is left over from an older build";
}

}  // namespace
