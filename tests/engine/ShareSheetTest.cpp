// The share sheet on desktop: the file goes to the system's opener as one argument.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/services/share/ShareSheet.h"

namespace fs = std::filesystem;
using Engine::ShareSheet;

namespace {

class ShareSheetTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vermelo-share-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    headless = Engine::Application::headless();
  }
  void TearDown() override {
    ShareSheet::SetHandler({});
    Engine::Application::SetHeadless(headless);
    fs::remove_all(dir);
  }
  fs::path Touch(const std::string& name) {
    fs::path p = dir / name;
    std::ofstream(p) << "png";
    return p;
  }

  fs::path dir;
  bool headless = false;
};

TEST_F(ShareSheetTest, HandlerGetsTheFileAndTheShareIsLogged) {
  fs::path file = Touch("ShareTmp.png");
  std::vector<std::string> shared;
  ShareSheet::SetHandler([&](const std::string& p) { shared.push_back(p); });
  Engine::LogCapture cap;
  EXPECT_TRUE(ShareSheet::ShareFile(file.string()));
  EXPECT_EQ(shared, (std::vector<std::string>{file.string()}));
  EXPECT_TRUE(cap.Contains(file.string(), Engine::LogLevel::Info));

  shared.clear();
  EXPECT_FALSE(ShareSheet::ShareFile((dir / "gone.png").string()));
  EXPECT_FALSE(ShareSheet::ShareFile(dir.string()));  // a folder is not an image
  EXPECT_FALSE(ShareSheet::ShareFile(""));
  EXPECT_TRUE(shared.empty());
}

// A stand-in opener on PATH writes each argument it receives on its own line. A file name full
// of shell syntax arrives as one argument and runs nothing.
TEST_F(ShareSheetTest, DesktopOpenerGetsThePathAsOneArgumentWithoutAShell) {
  fs::path bin = dir / "bin";
  fs::create_directories(bin);
  fs::path args = dir / "args.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << args.string() << "'; done\n";
  }
  ::chmod((bin / "xdg-open").c_str(), 0755);
  const std::string name = "level; touch pwned $(touch pwned2) `touch pwned3`.png";
  fs::path file = Touch(name);

  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (bin.string() + ":" + saved).c_str(), 1);
  Engine::Application::SetHeadless(false);
  const bool ok = ShareSheet::ShareFile(file.string());
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_TRUE(ok);
  std::ifstream in(args);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), file.string() + "\n");
  for (const char* p : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(fs::exists(dir / p));
    EXPECT_FALSE(fs::exists(fs::current_path() / p));
  }
}

}  // namespace
