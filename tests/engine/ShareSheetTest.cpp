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
#include <chrono>
#include <thread>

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
  ShareSheet::SetHandler([&](const std::string& p) {
    shared.push_back(p);
    return ShareSheet::Result::Opened;
  });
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
  auto request = ShareSheet::Share(file.string());
  ::setenv("PATH", saved.c_str(), 1);
  for (int i = 0; i < 1000 && !request->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(request->result(), ShareSheet::Result::Opened);
  std::ifstream in(args);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), file.string() + "\n");
  for (const char* p : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(fs::exists(dir / p));
    EXPECT_FALSE(fs::exists(fs::current_path() / p));
  }
}

// The opener runs beside the game: a slow one does not hold the share up, and one that finds no
// application (xdg-open exits non-zero) or is missing is reported as such.
TEST_F(ShareSheetTest, TheOpenerIsWaitedForOffTheCallerAndItsAnswerReported) {
  fs::path bin = dir / "bin";
  fs::create_directories(bin);
  fs::path file = Touch("ShareTmp.png");
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  Engine::Application::SetHeadless(false);
  struct Case { const char* what; const char* script; ShareSheet::Result result; };
  const Case cases[] = {
      {"slow opener", "#!/bin/sh\n/bin/sleep 1\n", ShareSheet::Result::Opened},
      {"no application", "#!/bin/sh\nexit 3\n", ShareSheet::Result::NoApplication},
      {"no opener at all", nullptr, ShareSheet::Result::NoApplication},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(bin / "xdg-open");
    if (c.script) {
      std::ofstream(bin / "xdg-open") << c.script;
      ::chmod((bin / "xdg-open").c_str(), 0755);
    }
    // Only the stand-in's folder: a real opener on this machine must not answer.
    ::setenv("PATH", bin.string().c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    auto request = ShareSheet::Share(file.string());
    const auto spent = std::chrono::steady_clock::now() - start;
    ::setenv("PATH", saved.c_str(), 1);
    if (c.script && std::string(c.what) == "slow opener") {
      EXPECT_FALSE(request->done()) << "the share waited for the opener";
      EXPECT_LT(spent, std::chrono::milliseconds(900));
    }
    for (int i = 0; i < 1000 && !request->done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->path(), fs::absolute(file).string());
  }
}

}  // namespace
