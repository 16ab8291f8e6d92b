/*
 * Tests the game from the outside and its flag parser directly. The runs pass a string of flags
 * and judge the exit code, the printed lines, and the record and snapshots left in the data
 * directory. Exit code 0 means the run went through, 1 that autoplay ran out of frames, 2 that a
 * flag was refused. The version test reads a record generated in the build tree through the static
 * resource overlay, which it must put back for the tests after it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "RunGame.h"

namespace {


TEST(GameBinary, RunsHeadlessAndRejectsBadFlagsWithCode2) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-bin-" + std::to_string(::getpid()));
  EXPECT_EQ(RunGame("--headless --frames 30 --seed 7 --data-dir " + dir.string()), 0);
  // Nothing here creates the directory beforehand, so the run has to make it.
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_EQ(RunGame("--no-such-flag"), 2);
  EXPECT_EQ(RunGame("--frames"), 2);
  EXPECT_EQ(RunGame("--frames -3"), 2);
  EXPECT_EQ(RunGame("--seed abc"), 2);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, ParsesEveryFlag) {
  const char* argv[] = {"vermelo", "--data-dir", "/tmp/x", "--headless", "--frames", "12", "--seed", "99",
                        "--analytics", "https://example.org/batch"};
  CommandLine cl;
  std::string error;
  // The count must match argv: the program name, one bare flag and four flags with a value make 1
  // + 1 + 8 = 10.
  ASSERT_TRUE(ParseCommandLine(10, const_cast<char**>(argv), cl, error)) << error;
  EXPECT_EQ(cl.analytics, "https://example.org/batch");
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
      {{"vermelo", "--analytics", "file:///etc/passwd"}, "--analytics needs an http:// or https:// address"},
  };
  for (auto& c : cases) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(int(c.args.size()), const_cast<char**>(c.args.data()), cl, error));
    // Only a fragment of the message is compared, so its other wording may change as long as the
    // fragment stays.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace

namespace {

std::string RunGameOutput(const std::string& args, int& code) {
  std::string out;
  code = RunGame(args, &out);
  return out;
}

TEST(GameBinary, AutoplayFinishesTheFirstLevelThroughThePointer) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-auto-" + std::to_string(::getpid()));
  int code = -1;
  std::string out = RunGameOutput("--headless --autoplay 1 --seed 5 --data-dir " + dir.string(), code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("autoplay: level \"House\" completed: "), std::string::npos) << out;
  // The time varies with the play, so only its unit is looked for.
  EXPECT_NE(out.find(" s game time"), std::string::npos) << out;
  // Out of frames before the end: a clear line and code 1.
  out = RunGameOutput("--headless --autoplay 1 --frames 30 --data-dir " + dir.string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("not finished within 30 frames"), std::string::npos) << out;
  std::filesystem::remove_all(dir);
}

}  // namespace

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/assets/Resources.h"
#include "toolkit/version/VersionData.h"
#include "toolkit/version/VersionUtils.h"

namespace {

TEST(VersionRecord, TheBuildWritesItFromTheProjectVersionAndTheRevision) {
  std::string path = std::string(VERMELO_BINARY_DIR) + "/generated/records/Version.json";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  // Resources loaded earlier are dropped first, so that the version record is read anew through
  // the overlay.
  Engine::Resources::UnloadAll();
  Engine::Resources::SetOverlay(std::string(VERMELO_BINARY_DIR) + "/generated");
  auto version = Kesto::Toolkit::VersionUtils::GetVersionData();
  // Put back before the assertions: a failed ASSERT leaves the test at once and would keep the
  // overlay on for later tests.
  Engine::Resources::SetOverlay("");
  Engine::Resources::UnloadAll();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->GetVersionLongName(), "0.1.1");
  // regex_match must cover the whole text: exactly twelve lowercase hex digits, or the word
  // unknown.
  EXPECT_TRUE(std::regex_match(version->CommitId, std::regex("[0-9a-f]{12}|unknown"))) << version->CommitId;
  EXPECT_FALSE(version->Branch.empty());
}

}  // namespace

#include "engine/platform/Application.h"
#include "engine/render/Png.h"
#include "shell/SavedData.h"
#include "shell/SavedDataTU.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace {

// Standard output and the log (standard error) together.
std::string RunGameWithLog(const std::string& args, int& code) {
  std::string out;
  code = RunGame(args, &out, true);
  return out;
}

// Two runs on one data directory: a new player starts in the first level, a returning one at
// the gallery. Between levels the autoplay goes through the screens by taps: the finish
// screen's snapshot and Continue, the rating popup once its rule asks, the gallery's reward,
// the next tile.
TEST(GameBinary, AutoplayAcrossRunsGoesThroughTheFinishScreenAndTheGallery) {
  auto dir = std::filesystem::temp_directory_path() / ("vermelo-twice-" + std::to_string(::getpid()));
  // The first run must find no record, or it would not count as a new player's.
  std::filesystem::remove_all(dir);
  // Loads the file afresh at each call, so `first` keeps the state after run one while run two
  // changes the file.
  auto record = [&] {
    Engine::Application::SetPersistentDataPath(dir.string());
    std::shared_ptr<SavedData> data;
    EXPECT_TRUE(Kesto::Toolkit::PersitantDataUtils::LoadData("player.json", data));
    return data ? data : std::make_shared<SavedData>();
  };
  // A level without a record counts as not completed. The parameter is not const because the
  // lookup may build the index.
  auto completed = [](SavedData& d, const char* id) {
    SavedLevelData* level = d.GetSavedLevelData(id);
    return level && level->completed;
  };
  int code = -1;
  std::string out = RunGameWithLog("--headless --autoplay 1 --seed 5 --data-dir " + dir.string(), code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Start-up: new player, starting the first level"), std::string::npos) << out;
  EXPECT_NE(out.find("autoplay: level \"House\" completed: "), std::string::npos) << out;
  auto first = record();
  EXPECT_TRUE(completed(*first, "House"));
  EXPECT_EQ(first->inventory.GetCount(SavedDataTUType::CURRENCY), 10);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "snapshots" / "House.png")) << out;
  EXPECT_EQ(out.find("rating popup"), std::string::npos) << "asked only from three completed levels";

  // The number counts levels finished in this run: with House already done, 2 means Tree and
  // Snowman, three in all.
  out = RunGameWithLog("--headless --autoplay 2 --seed 5 --data-dir " + dir.string(), code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Start-up: returning player, showing the gallery"), std::string::npos) << out;
  EXPECT_EQ(out.find("Start-up: new player"), std::string::npos) << out;
  EXPECT_NE(out.find("autoplay: level \"Tree\" completed: "), std::string::npos) << out;
  auto second = record();
  EXPECT_TRUE(completed(*second, "House"));
  EXPECT_TRUE(completed(*second, "Tree"));
  EXPECT_TRUE(completed(*second, "Snowman"));
  // The first level left 10 gems; two more at 10 each give 30, which also shows that the balance
  // carried over between runs.
  EXPECT_EQ(second->inventory.GetCount(SavedDataTUType::CURRENCY), 30);
  // The record keeps the completed count at which the popup showed, here 3; accepting would have
  // stored -2 instead.
  EXPECT_EQ(second->rateAskedLevel, 3);
  EXPECT_NE(out.find("autoplay: the rating popup showed and was declined"), std::string::npos) << out;
  for (const char* level : {"House", "Tree", "Snowman"}) {
    // Loading each picture proves that it decodes, where the check after the first run only saw
    // that a file exists. House's snapshot must also have outlived the second run.
    Engine::Image shot;
    std::string error;
    EXPECT_TRUE(Engine::Png::Load((dir / "snapshots" / (std::string(level) + ".png")).string(), shot, error))
        << level << ": " << error;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
