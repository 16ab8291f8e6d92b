#pragma once
// A folder of the test's own under the system's temporary folder, made new (mkdtemp, so parallel
// runs of the same suite never share one) and removed with everything in it when it goes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/Resources.h"

class ScratchDir {
public:
  explicit ScratchDir(const std::string& tag, std::initializer_list<const char*> subfolders = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("vermelo-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a folder like " << pattern;
    path = pattern;
    for (const char* sub : subfolders) std::filesystem::create_directories(path / sub);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }
  // Writes `text` to `name` inside the folder and gives back the file's full path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
    return File(name);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::filesystem::path path;
};

// Resources look into a scratch folder before the bundled content for the length of a test.
class ScratchOverlayTest : public ::testing::Test {
protected:
  explicit ScratchOverlayTest(const std::string& tag, std::initializer_list<const char*> subfolders)
      : scratch(tag, subfolders), dir(scratch.path) {}
  void SetUp() override { Engine::Resources::SetOverlay(dir.string()); }
  void TearDown() override {
    Engine::Resources::SetOverlay("");
    Engine::Resources::UnloadAll();
  }
  std::string Write(const std::string& name, const std::string& text) const { return scratch.Write(name, text); }

  ScratchDir scratch;
  const std::filesystem::path dir;
};
