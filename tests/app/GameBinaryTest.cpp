#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"

namespace {

int RunGame(const std::string& args) {
  std::string cmd = std::string(VERMELO_BINARY_DIR) + "/vermelo " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameBinary, RunsHeadlessAndRejectsBadFlagsWithCode2) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-bin-" + std::to_string(::getpid()));
  EXPECT_EQ(RunGame("--headless --frames 30 --seed 7 --data-dir " + dir.string()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(RunGame("--no-such-flag"), 2);
  EXPECT_EQ(RunGame("--frames"), 2);
  EXPECT_EQ(RunGame("--frames -3"), 2);
  EXPECT_EQ(RunGame("--seed abc"), 2);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ParsesEveryFlag) {
  const char* argv[] = {"vermelo", "--data-dir", "/tmp/x", "--headless", "--frames", "12", "--seed", "99"};
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(8, const_cast<char**>(argv), cl, error)) << error;
  EXPECT_EQ(cl.dataDir, "/tmp/x");
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 12);
  EXPECT_TRUE(cl.hasSeed);
  EXPECT_EQ(cl.seed, 99u);
}

TEST(CommandLine, BadValuesNameTheFlag) {
  struct Case { std::vector<const char*> args; std::string expected; };
  std::vector<Case> cases = {
      {{"vermelo", "--frames", "1.5"}, "--frames"},
      {{"vermelo", "--seed"}, "--seed needs a value"},
      {{"vermelo", "--data-dir", ""}, "--data-dir"},
      {{"vermelo", "-x"}, "unknown flag '-x'"},
  };
  for (auto& c : cases) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(int(c.args.size()), const_cast<char**>(c.args.data()), cl, error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
