/*
 * Checks how the save record goes from memory to disk and back, mostly by comparing exact file
 * text. A controller reads its file on first use, hands out a single record that callers change in
 * place, and writes the whole record again on each save. Most tests save through one controller
 * and then read through a second one, which stands in for a restarted game. The record path, the
 * clock and the replace hook are process-wide, so the fixture points the path at a scratch
 * directory before a test and clears the other two after it.
 */
#include "shell/SavedData.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "shell/ResourceCurrencyType.h"
#include "shell/ResourceItemType.h"
#include "shell/SavedDataController.h"
#include "shell/SavedDataTU.h"
#include "tests/ScratchDir.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
// The record with nothing changed, as compact text. It is compared byte for byte, so a new member,
// another member order or another default breaks every test that uses it.
const char* kDefaultFile =
    R"({"inventory":{"keys":[],"values":[]},"levels":[],"installDate":0,"purchasedLevelNames":[],)"
    R"("purchasedLevelGroupNames":[],"vibrationEnabled":true,"audioEnabled":true,"rateAskedLevel":-1,)"
    R"("hasAskedNotificationPermission":false})";

// Gives each test its own directory; the helpers take names relative to it, as the controller's
// dataPath is.
class SavedDataTest : public ::testing::Test {
protected:
  void SetUp() override { Engine::Application::SetPersistentDataPath(dir); }
  // Both setters outlive the test that called them. Without this, a hook or clock set by one test
  // would still run in the saves of the next.
  void TearDown() override {
    PersitantDataUtils::SetBeforeReplaceHook({});
    Engine::DateTime::SetClock({});
  }
  // The returned controller has not touched the disk yet: loading waits for the first SavedData()
  // or SaveData(), so a test can still write a file or change the clock after this call.
  std::shared_ptr<SavedDataController> NewController(const std::string& file = "player.json") {
    auto c = std::make_shared<SavedDataController>();
    c->dataPath = file;
    return c;
  }
  std::string Path(const std::string& name = "player.json") const { return scratch.File(name); }
  void Write(const std::string& text, const std::string& name = "player.json") const { scratch.Write(name, text); }
  std::string Read(const std::string& name = "player.json") const { return scratch.Read(name); }
  std::vector<std::string> Files() const { return scratch.Files(); }
  // Must stay above dir: members are initialised in declaration order, and dir is taken from
  // scratch.path.
  ScratchDir scratch{"save"};
  const std::string dir = scratch.path.string();
};
}  // namespace

TEST_F(SavedDataTest, FirstStartWritesTheDefaultRecordAtOnce) {
  Engine::LogCapture cap;
  auto c = NewController();
  SavedData& data = c->SavedData();
  EXPECT_TRUE(data.vibrationEnabled);
  EXPECT_TRUE(data.audioEnabled);
  EXPECT_EQ(data.rateAskedLevel, -1);
  EXPECT_EQ(data.installDate, 0);
  EXPECT_EQ(data.inventory.Count(), 0u);
  EXPECT_EQ(Read(), kDefaultFile);
  // The one entry is the loading line checked next, so creating the fresh record and saving it
  // must log nothing.
  ASSERT_EQ(cap.Entries().size(), 1u) << "a missing file is not an error";
  EXPECT_EQ(cap.Entries()[0].message, "Loading " + Path());
  EXPECT_EQ(&c->SavedData(), &data) << "loaded once, then kept";
}

TEST_F(SavedDataTest, ControllerIsASceneComponentWithADesignerDataPath) {
  auto made = std::dynamic_pointer_cast<SavedDataController>(
      Engine::ComponentRegistry::Create("SavedDataController"));
  ASSERT_NE(made, nullptr);
  Engine::Json node = {{"dataPath", "from-scene.json"}};
  Engine::Archive ar(node, true, nullptr);
  made->Fields(ar);
  EXPECT_EQ(made->dataPath, "from-scene.json");
  // No SavedData() call came before, so this save also has to create the record, under the name
  // that came from the scene node.
  made->SaveData();
  EXPECT_EQ(Read("from-scene.json"), kDefaultFile);
}

TEST_F(SavedDataTest, FullRecordHasTheExactFormatAndRewritesByteIdentical) {
  auto c = NewController();
  SavedData& d = c->SavedData();
  d.inventory.AddReward(SavedDataTUType::CURRENCY, 1234567890123);
  d.AddSavedLevelData(std::make_shared<SavedLevelData>("Duck"))->completed = true;
  d.AddSavedLevelData(std::make_shared<SavedLevelData>("Car \"7\""));
  ASSERT_NE(d.GetSavedLevelData("Duck"), nullptr);  // the index is filled: still never written
  // The final 1 catches a detour through double: values of this size are 128 apart there, so it
  // would come back as 638000000000000000.
  d.installDate = 638000000000000001;
  d.purchasedLevelNames = {"Duck"};
  d.purchasedLevelGroupNames = {"Animals", "Cars"};
  d.vibrationEnabled = false;
  d.rateAskedLevel = -2;
  d.hasAskedNotificationPermission = true;
  c->SaveData();
  const std::string expected =
      R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[1234567890123]},)"
      R"("levels":[{"levelId":"Duck","completed":true},{"levelId":"Car \"7\"","completed":false}],)"
      R"("installDate":638000000000000001,"purchasedLevelNames":["Duck"],)"
      R"("purchasedLevelGroupNames":["Animals","Cars"],"vibrationEnabled":false,"audioEnabled":true,)"
      R"("rateAskedLevel":-2,"hasAskedNotificationPermission":true})";
  EXPECT_EQ(Read(), expected);

  auto again = NewController();
  SavedData& back = again->SavedData();
  EXPECT_EQ(back.installDate, 638000000000000001);
  EXPECT_EQ(back.inventory.GetCount(SavedDataTUType::CURRENCY), 1234567890123);
  ASSERT_NE(back.GetSavedLevelData("Duck"), nullptr);
  EXPECT_TRUE(back.GetSavedLevelData("Duck")->completed);
  // Saves what was just parsed, with nothing changed. Equal bytes show that the reader lost
  // nothing, including the escaped quotes in the level name and the order of both lists.
  again->SaveData();
  EXPECT_EQ(Read(), expected);
}

TEST_F(SavedDataTest, ReadingIgnoresLayoutAndUnknownMembersAndDefaultsAbsentOnes) {
  // Differs from what the game writes in spacing, in member order at every depth, in unknown
  // members beside and inside known ones, and in leaving some members out.
  Write(R"({
    "rateAskedLevel" : 3,
    "futureFeature": {"nested": [1, 2, {"x": null}]},
    "levels": [ {"completed": true, "levelId": "A", "stars": 3}, {"levelId": "B"} ],
    "inventory": {"values": [ 40 ], "keys": [ {"id": "", "type": 0} ]},
    "installDate": 638000000000000000,
    "vibrationEnabled": false
  })");
  Engine::LogCapture cap;
  auto c = NewController();
  SavedData& d = c->SavedData();
  EXPECT_EQ(cap.Count("Could not read"), 0);
  EXPECT_EQ(d.rateAskedLevel, 3);
  EXPECT_EQ(d.installDate, 638000000000000000);
  EXPECT_FALSE(d.vibrationEnabled);
  EXPECT_TRUE(d.audioEnabled) << "a file without audioEnabled loads with sound on";
  EXPECT_FALSE(d.hasAskedNotificationPermission);
  EXPECT_EQ(d.inventory.GetCount(SavedDataTUType(SavedDataTUCategory::CURRENCY, "")), 40);
  ASSERT_EQ(d.levels.size(), 2u);
  EXPECT_TRUE(d.GetSavedLevelData("A")->completed);
  EXPECT_FALSE(d.GetSavedLevelData("B")->completed);
  EXPECT_EQ(Read().find("futureFeature") != std::string::npos, true) << "reading writes nothing";
}

// Text that does not parse costs the record; a member that cannot be read costs only itself
// (the inventory of the first case goes, its install date stays). Either way the old bytes
// are kept aside and the file holds what the game goes on with.
TEST_F(SavedDataTest, UnreadableRecordOrMemberIsKeptAsideAndTheFileHoldsWhatWasKept) {
  // installDate is the value expected after loading: 1 in the first case, where only the inventory
  // is lost, and the default 0 in the others.
  struct Case {
    const char* text;
    const char* logged;
    int64_t installDate;
  };
  const Case cases[] = {
      {R"({"inventory":{"keys":[{"type":0,"id":""},{"type":0,"id":"a"},{"type":0,"id":"b"}],)"
       R"("values":[5,6]},"installDate":1})",
       "there are 3 keys and 2 values after deserialization. Make sure that both key and value "
       "types are serializable.", 1},
      {R"({"inventory":{"keys":[{"type":0,"id":""},{"type":0,"id":""}],"values":[5,6]}})",
       "An item with the same key has already been added.", 0},
      {R"({"levels":[{"levelId":"A","completed":true}],"installDate":)", "Could not read the record", 0},
      {R"({"installDate":"soon"})", "installDate", 0},
      {R"({"levels":[null]})", "levels", 0},
  };
  int n = 0;
  for (const Case& k : cases) {
    // The second is the case number, so each kept file gets its own name in the shared directory.
    // The lambda copies n before the next line increments it: case 2 runs at 03:04:02 and expects
    // the suffix 030402. One digit is enough only while there are at most ten cases.
    Engine::DateTime::SetClock([n] { return Engine::DateTime::FromCivil(2025, 1, 2, 3, 4, n); });
    const std::string aside = Path("player.json.unreadable-20250102-03040" + std::to_string(n++));
    Write(k.text);
    Engine::LogCapture cap;
    auto c = NewController();
    SavedData& d = c->SavedData();
    EXPECT_EQ(d.inventory.Count(), 0u) << k.text;
    EXPECT_EQ(d.installDate, k.installDate) << k.text;
    EXPECT_TRUE(d.levels.empty()) << k.text;
    EXPECT_TRUE(cap.Contains(k.logged, Engine::LogLevel::Error)) << k.text;
    // Compares against the record in memory, so it holds both for a whole fresh record and for one
    // that lost a single member.
    EXPECT_EQ(Read(), Kesto::Toolkit::WriteValue(d).dump()) << "on disk too";
    EXPECT_EQ(Read(fs::path(aside).filename()), k.text) << "the old bytes are kept";
    EXPECT_TRUE(cap.Contains("was kept as " + aside, Engine::LogLevel::Warning)) << k.text;
  }
}

TEST_F(SavedDataTest, LevelLookupsUseTheIndexOfTheStoredList) {
  Write(R"({"levels":[{"levelId":"A","completed":false},{"levelId":"B"},)"
        R"({"levelId":"A","completed":true}]})");
  auto c = NewController();
  SavedData& d = c->SavedData();
  ASSERT_NE(d.GetSavedLevelData("A"), nullptr);
  EXPECT_TRUE(d.GetSavedLevelData("A")->completed) << "for a repeated id the later record wins";
  // Index 2 is the second "A". The pointer must be the list's own element, not a copy, or changes
  // made through a lookup would never be saved.
  EXPECT_EQ(d.GetSavedLevelData("A"), d.levels[2].get());

  c->SaveData();
  // Taken after a save because the text above leaves out "completed" for B, which the writer adds.
  // Comparing with the original text would fail for that reason alone.
  const std::string before = Read();
  EXPECT_EQ(d.GetSavedLevelData("Never"), nullptr);
  EXPECT_EQ(d.levels.size(), 3u);
  c->SaveData();
  EXPECT_EQ(Read(), before) << "a lookup that misses changes nothing";

  // The looked-up record is the stored one: changing it reaches the file.
  d.GetSavedLevelData("B")->completed = true;
  SavedLevelData* added = d.AddSavedLevelData(std::make_shared<SavedLevelData>("C"));
  EXPECT_EQ(d.GetSavedLevelData("C"), added);
  c->SaveData();
  auto again = NewController();
  EXPECT_TRUE(again->SavedData().GetSavedLevelData("B")->completed);
  EXPECT_NE(again->SavedData().GetSavedLevelData("C"), nullptr);
}

// "Old" goes straight into the list, past AddSavedLevelData, so no index knows it yet. If adding
// "New" made the index count as filled, the lookup of "Old" would miss.
TEST_F(SavedDataTest, AddingBeforeAnyLookupKeepsOlderRecordsFindable) {
  SavedData d;
  d.levels.push_back(std::make_shared<SavedLevelData>("Old"));
  d.AddSavedLevelData(std::make_shared<SavedLevelData>("New"));
  EXPECT_NE(d.GetSavedLevelData("Old"), nullptr);
  EXPECT_NE(d.GetSavedLevelData("New"), nullptr);
  Engine::LogCapture cap;
  // A null record is turned down with a null result and must not enter the list, whose size stays
  // 2.
  EXPECT_EQ(d.AddSavedLevelData(nullptr), nullptr);
  EXPECT_EQ(d.levels.size(), 2u);
}

TEST_F(SavedDataTest, SaveRaisesTheEventFirstAndSurvivesAFailingListener) {
  auto c = NewController();
  std::vector<std::string> seen;
  // Notes what is on disk at the moment of the event, then throws, so one listener tests both the
  // order and the error handling.
  c->onStoredPlayerDataUpdated.AddListener([&] {
    seen.push_back(fs::exists(Path()) ? Read() : "<none>");
    throw std::runtime_error("listener broke");
  });
  Engine::LogCapture cap;
  c->SavedData().rateAskedLevel = 4;  // first read: fresh record, saved once
  c->SaveData();
  // One event comes from the save inside the first read and one from the explicit save. The second
  // still sees the default text, because rateAskedLevel 4 is written only after the listeners have
  // run.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "<none>") << "raised at the start of the save";
  EXPECT_EQ(seen[1], kDefaultFile);
  EXPECT_EQ(cap.Count("listener broke"), 2);
  EXPECT_NE(Read().find("\"rateAskedLevel\":4"), std::string::npos) << "the save went on";
}

TEST_F(SavedDataTest, SaveBeforeAnyReadLoadsTheStoredRecordFirst) {
  Write(R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[7]}})");
  auto c = NewController();
  // If this wrote a default record without loading first, the stored balance of 7 would be lost.
  c->SaveData();
  EXPECT_EQ(c->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 7);
  EXPECT_NE(Read().find("\"values\":[7]"), std::string::npos);
}

TEST_F(SavedDataTest, ResetWritesAFreshRecord) {
  auto c = NewController();
  c->SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 50);
  c->SavedData().AddSavedLevelData(std::make_shared<SavedLevelData>("A"));
  c->SaveData();
  // No SaveData() follows: the reset itself has to reach the file. The level lookup below also
  // shows that no index entry survives from the old record.
  c->ResetData();
  EXPECT_EQ(c->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 0);
  EXPECT_EQ(c->SavedData().GetSavedLevelData("A"), nullptr);
  EXPECT_EQ(Read(), kDefaultFile);
}

TEST_F(SavedDataTest, FailedWriteKeepsTheRecordInMemoryAndTheNextSaveRetries) {
  // The directory "later" does not exist yet, so the save of the fresh record during the first
  // read already fails.
  auto c = NewController("later/player.json");
  Engine::LogCapture cap;
  SavedData& d = c->SavedData();
  EXPECT_TRUE(cap.Contains("Could not save the record", Engine::LogLevel::Error));
  d.inventory.AddReward(SavedDataTUType::CURRENCY, 3);
  c->SaveData();
  // The same address means that the failed save neither dropped nor reloaded the record, so
  // references held by callers stay valid.
  EXPECT_EQ(&c->SavedData(), &d);
  EXPECT_EQ(d.inventory.GetCount(SavedDataTUType::CURRENCY), 3);

  fs::create_directory(Path("later"));
  // The reward of 3 was added before the failed save and is not added again, so finding it in the
  // file shows that memory kept it.
  c->SaveData();
  EXPECT_NE(Read("later/player.json").find("\"values\":[3]"), std::string::npos);
}

TEST_F(SavedDataTest, ASaveCutShortBeforeTheRenameLeavesTheOldRecordIntact) {
  auto c = NewController();
  c->SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 10);
  c->SaveData();
  const std::string old = Read();

  // The child gets its own copy of the loaded controller, so the hook and the extra reward below
  // never reach the parent; the two share only the files.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The process dies right after the new text is on disk and before it takes the
    // record's place, as a crash or power loss would.
    PersitantDataUtils::SetBeforeReplaceHook([](const std::string&) { _exit(0); });
    c->SavedData().inventory.AddReward(SavedDataTUType::CURRENCY, 90);
    c->SaveData();
    // Reached only if the save returns without calling the hook; the parent tells the two endings
    // apart by exit code, 0 or 1. _exit also skips destructors and the fixture's teardown, which
    // belong to the parent.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the save never reached the replace step";

  EXPECT_EQ(Read(), old);
  // The temporary file holds 10 + 90 = 100, so the new text was complete when the child ended,
  // while the record itself still says 10.
  EXPECT_NE(Read("player.json.tmp").find("\"values\":[100]"), std::string::npos);
  auto restarted = NewController();
  EXPECT_EQ(restarted->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), 10);
  restarted->SaveData();
  EXPECT_EQ(Files(), std::vector<std::string>{"player.json"}) << "the leftover is replaced";
}

TEST_F(SavedDataTest, GameInventoryTypes) {
  EXPECT_EQ(SavedDataTUType::CURRENCY, SavedDataTUType(SavedDataTUCategory::CURRENCY, ""));
  EXPECT_NE(SavedDataTUType::CURRENCY, SavedDataTUType(SavedDataTUCategory::CURRENCY, "x"));

  SavedDataInventory inv;
  EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 0);
  // Count() is the number of entries, not a balance. An entry made by a mere read would end up in
  // the saved keys and values.
  EXPECT_EQ(inv.Count(), 0u) << "reading the balance creates no entry";

  SavedDataTUList rewards;
  // 5 + 2147483647 = 2147483652, which is 5 above the largest 32-bit value, so a sum kept in 32
  // bits could not hold it.
  rewards.content = {SavedDataTU(SavedDataTUCategory::CURRENCY, "", 5),
                     SavedDataTU(SavedDataTUType::CURRENCY, 2147483647)};
  inv.AddRewards(rewards);
  EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 2147483652) << "32-bit counts widen";
  EXPECT_TRUE(inv.PayCost(SavedDataTU(SavedDataTUType::CURRENCY, 2147483647)));
  // The payment before left 2147483652 - 2147483647 = 5. A cost of 6 is refused as a whole, and
  // the balance stays 5 instead of dropping to 0 or -1.
  EXPECT_FALSE(inv.PayCost(SavedDataTU(SavedDataTUType::CURRENCY, 6)));
  EXPECT_EQ(inv.GetCount(SavedDataTUType::CURRENCY), 5);

  // Pins the numeric values, so reordering the enumerators or inserting one in front fails here.
  EXPECT_EQ(int(ResourceItemType::Level), 0);
  EXPECT_EQ(int(ResourceItemType::LevelGroup), 1);
  EXPECT_EQ(int(ResourceCurrencyType::Gems), 0);
}
