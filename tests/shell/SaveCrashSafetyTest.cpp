// The saved record survives the process dying at any moment, and a save the system refuses
// costs nothing but that save.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "shell/SavedDataController.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
const char* kFile = "player.json";

// The record the child writes as its n-th save. Its size changes with n, so a torn or mixed
// write could not pass for a complete one.
void FillRecord(SavedData& d, int64_t n) {
  d.inventory.SetCount(SavedDataTUType::CURRENCY, n);
  d.installDate = 638000000000000000 + n;
  d.levels.clear();
  d.levels_dict.clear();
  for (int64_t i = 0; i < n % 23; ++i) {
    auto level = std::make_shared<SavedLevelData>("Level_" + std::to_string(n) + "_" + std::to_string(i));
    level->completed = (n + i) % 2 == 0;
    d.AddSavedLevelData(level);
  }
  d.purchasedLevelNames.assign(static_cast<size_t>(n % 7), std::string(static_cast<size_t>(n % 200), 'p'));
  d.rateAskedLevel = static_cast<int32_t>(n % 1000);
  d.audioEnabled = n % 3 != 0;
}

std::string Expected(int64_t n) {
  SavedData d;
  FillRecord(d, n);
  return Kesto::Toolkit::WriteValue(d).dump();
}

class SaveCrashSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/vermelo-crash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    Engine::Application::SetPersistentDataPath(dir);
  }
  void TearDown() override {
    PersitantDataUtils::SetBeforeReplaceHook({});
    fs::remove_all(dir);
  }
  std::string Read(const std::string& name = kFile) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<SavedDataController> NewController() {
    auto c = std::make_shared<SavedDataController>();
    c->dataPath = kFile;
    return c;
  }
  std::string dir;
};

// The child: reports 0 when it runs, loads the record, then saves record n+1, n+2, ... through
// the game's controller, reporting each number on `done` once its save has returned.
[[noreturn]] void SaveForever(int done) {
  alarm(20);  // never outlive a parent that died
  const int64_t running = 0;
  if (::write(done, &running, sizeof running) != sizeof running) _exit(3);
  Engine::LogCapture quiet;
  auto c = std::make_shared<SavedDataController>();
  c->dataPath = kFile;
  int64_t n = c->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY);
  for (;;) {
    ++n;
    FillRecord(c->SavedData(), n);
    c->SaveData();
    if (::write(done, &n, sizeof n) != sizeof n) _exit(3);
  }
}
}  // namespace

TEST_F(SaveCrashSafetyTest, KilledAtRandomMomentsTheFileAlwaysHoldsACompleteSave) {
  const int kKills = 300;
  std::mt19937 random(20261223);
  int64_t lastCompleted = 0;  // the child never finished a save yet: the file may not exist
  int killedMidSave = 0, total = 0;
  for (int round = 0; round < kKills; ++round) {
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      SaveForever(pipeEnds[1]);
    }
    ::close(pipeEnds[1]);
    int64_t n = -1;
    ASSERT_EQ(::read(pipeEnds[0], &n, sizeof n), ssize_t(sizeof n));
    ASSERT_EQ(n, 0) << "the child is running";
    // From straight after the start (while it loads) to a few saves in.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped by itself";

    while (::read(pipeEnds[0], &n, sizeof n) == sizeof n) {
      EXPECT_EQ(n, lastCompleted + 1) << "the child continues from the saved record";
      lastCompleted = n;
      ++total;
    }
    ::close(pipeEnds[0]);

    if (lastCompleted == 0 && !fs::exists(dir + "/" + kFile)) continue;
    const std::string text = Read();
    std::shared_ptr<SavedData> loaded;
    Engine::LogCapture cap;
    ASSERT_TRUE(PersitantDataUtils::LoadData(kFile, loaded)) << "round " << round << ": " << text.substr(0, 200);
    const int64_t gems = loaded->inventory.GetCount(SavedDataTUType::CURRENCY);
    // Either the last save it reported, or the next one, killed between the rename and the report.
    ASSERT_TRUE(gems == lastCompleted || gems == lastCompleted + 1)
        << "round " << round << ": file holds save " << gems << ", last completed " << lastCompleted;
    // Nothing but complete records: the fresh one the first child wrote, or save number `gems`.
    ASSERT_EQ(text, gems == 0 ? Kesto::Toolkit::WriteValue(SavedData()).dump() : Expected(gems))
        << "round " << round;
    if (gems == lastCompleted + 1) ++killedMidSave;
    lastCompleted = gems;  // the next child starts from what is on disk
  }
  // Progress only: how many saves fit between kills depends on the machine.
  EXPECT_GT(lastCompleted, 0) << "the children never completed a save";
  for (auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == kFile || name == std::string(kFile) + ".tmp") << name << ": a record was never unreadable";
  }
  RecordProperty("saves", total);
  RecordProperty("killed_between_rename_and_report", killedMidSave);
}

TEST_F(SaveCrashSafetyTest, ARefusedSaveIsLoggedKeepsTheRecordAndTheNextSaveSucceeds) {
  struct Fault {
    const char* name;
    const char* logged;
    std::function<void()> inject, lift;
  };
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  const Fault faults[] = {
      // A full disk: writing the new text fails part way.
      {"disk full", "cannot write",
       [&] {
         signal(SIGXFSZ, SIG_IGN);
         rlimit tiny = original;
         tiny.rlim_cur = 16;
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &original);
         signal(SIGXFSZ, SIG_DFL);
       }},
      // The replace is refused: the new text is gone before it can take the record's place.
      {"replace refused", "cannot replace it",
       [] { PersitantDataUtils::SetBeforeReplaceHook([](const std::string& temp) { fs::remove(temp); }); },
       [] { PersitantDataUtils::SetBeforeReplaceHook({}); }},
  };
  int64_t n = 0;
  for (const Fault& f : faults) {
    auto c = NewController();
    FillRecord(c->SavedData(), ++n);
    c->SaveData();
    const std::string before = Read();
    ASSERT_EQ(before, Expected(n));

    FillRecord(c->SavedData(), ++n);
    Engine::LogCapture cap;
    f.inject();
    c->SaveData();
    f.lift();
    EXPECT_TRUE(cap.Contains("Could not save the record " + dir + "/" + kFile, Engine::LogLevel::Error)) << f.name;
    EXPECT_TRUE(cap.Contains(f.logged, Engine::LogLevel::Error)) << f.name;
    EXPECT_EQ(Read(), before) << f.name << ": the old record is untouched";
    EXPECT_FALSE(fs::exists(dir + "/" + kFile + ".tmp")) << f.name << ": no leftover";
    EXPECT_EQ(c->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), n) << f.name << ": memory keeps the change";

    cap.Clear();
    c->SaveData();
    EXPECT_EQ(cap.Count("Could not save"), 0) << f.name;
    EXPECT_EQ(Read(), Expected(n)) << f.name << ": the next save writes the kept record";
  }
}
