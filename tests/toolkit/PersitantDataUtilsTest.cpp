/*
 * Saves, loads, moves and removes records in a scratch directory, and checks the exact file bytes,
 * the log lines and the files left behind. SetUp points the application's data path at that
 * directory, so the sub-paths given to the utilities resolve inside it. A small record type with
 * its own JSON conversions is carried through the round trips. Failures are expected as a false
 * result, a null pointer or a log entry, not as an exception.
 */
#include "toolkit/data/PersitantDataUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "tests/ScratchDir.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::Json;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
// The defaults of small and name differ from zero and empty, so a test can tell a member that was
// absent from one that was read as zero or as an empty string.
struct Sample {
  int64_t ticks = 0;
  int32_t small = -1;
  std::string name = "default";
  std::vector<int64_t> counts;
};
// The order of these calls is the order of the members in the saved text. The save test compares
// the whole string, so reordering them breaks it.
void ToJson(Json& j, const Sample& s) {
  Kesto::Toolkit::WriteMember(j, "ticks", s.ticks);
  Kesto::Toolkit::WriteMember(j, "small", s.small);
  Kesto::Toolkit::WriteMember(j, "name", s.name);
  Kesto::Toolkit::WriteMember(j, "counts", s.counts);
}
// Members are found by name, so their order in the text does not matter, and a name that is absent
// leaves its field as it was.
void FromJson(const Json& j, Sample& s) {
  Kesto::Toolkit::ReadMember(j, "ticks", s.ticks);
  Kesto::Toolkit::ReadMember(j, "small", s.small);
  Kesto::Toolkit::ReadMember(j, "name", s.name);
  Kesto::Toolkit::ReadMember(j, "counts", s.counts);
}

class PersitantDataUtilsTest : public ::testing::Test {
protected:
  void SetUp() override { Engine::Application::SetPersistentDataPath(dir); }
  // The hook and the clock are static settings that outlive a test, such as the fixed time set for
  // MoveAside, so both are replaced by empty functions before the next test runs.
  void TearDown() override {
    PersitantDataUtils::SetBeforeReplaceHook({});
    Engine::DateTime::SetClock({});
  }
  std::string Path(const std::string& name) const { return scratch.File(name); }
  void Write(const std::string& name, const std::string& text) const { scratch.Write(name, text); }
  std::string Read(const std::string& name) const { return scratch.Read(name); }
  std::vector<std::string> Files() const { return scratch.Files(); }
  // Has to stay declared before dir: members are initialised in declaration order, and dir reads
  // scratch.path.
  ScratchDir scratch{"data"};
  const std::string dir = scratch.path.string();
};
}  // namespace

TEST_F(PersitantDataUtilsTest, FullPathIsTheDataDirectoryAndTheSubPath) {
  EXPECT_EQ(PersitantDataUtils::GetFullPersitantPath("save.json"), dir + "/save.json");
  EXPECT_EQ(PersitantDataUtils::GetFullPersitantPath("a/b.json"), dir + "/a/b.json");
}

TEST_F(PersitantDataUtilsTest, MissingFileLogsOnlyTheLoadingLine) {
  Engine::LogCapture cap;
  // Starts out non-null, so the check below proves that a failed load resets the caller's pointer
  // and does not merely leave it alone.
  std::shared_ptr<Sample> obj = std::make_shared<Sample>();
  EXPECT_FALSE(PersitantDataUtils::LoadData("none.json", obj));
  EXPECT_EQ(obj, nullptr);
  // A missing file is an ordinary outcome: the loading line is the sole entry, with no warning or
  // error after it.
  ASSERT_EQ(cap.Entries().size(), 1u);
  EXPECT_EQ(cap.Entries()[0].message, "Loading " + dir + "/none.json");
  EXPECT_EQ(cap.Entries()[0].level, Engine::LogLevel::Info);
}

TEST_F(PersitantDataUtilsTest, SavesCompactTextAndKeeps64BitIntegersExact) {
  Sample s;
  s.ticks = 638000000000000001;  // not representable as a double
  s.small = std::numeric_limits<int32_t>::min();
  s.name = "h\xC3\xA9llo \"q\"";
  s.counts = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 0};
  PersitantDataUtils::SaveData("s.json", s);
  const std::string text = Read("s.json");
  // The accented letter stays as its two UTF-8 bytes, the inner quotes are escaped, and there is
  // no space between members. The integers keep all their digits up to both ends of the 64-bit
  // range.
  EXPECT_EQ(text,
            "{\"ticks\":638000000000000001,\"small\":-2147483648,\"name\":\"h\xC3\xA9llo "
            "\\\"q\\\"\",\"counts\":[9223372036854775807,-9223372036854775808,0]}");

  std::shared_ptr<Sample> back;
  ASSERT_TRUE(PersitantDataUtils::LoadData("s.json", back));
  EXPECT_EQ(back->ticks, s.ticks);
  EXPECT_EQ(back->small, s.small);
  EXPECT_EQ(back->name, s.name);
  EXPECT_EQ(back->counts, s.counts);
  PersitantDataUtils::SaveData("s.json", *back);
  EXPECT_EQ(Read("s.json"), text) << "written, read and written again is byte-identical";
  EXPECT_EQ(Files(), std::vector<std::string>{"s.json"}) << "no temporary file is left";
}

TEST_F(PersitantDataUtilsTest, ReadingToleratesLayoutOrderAndUnknownMembers) {
  // The text starts with a UTF-8 byte order mark and a space, puts counts before ticks, and holds
  // a nested member the record does not know. None of these may fail the load.
  Write("s.json", "\xEF\xBB\xBF {\n  \"counts\" : [ 1 ,2 ],\n\t\"unknown\": {\"x\": [null]},\n"
                  "  \"ticks\": 638000000000000000 }\n");
  std::shared_ptr<Sample> s;
  ASSERT_TRUE(PersitantDataUtils::LoadData("s.json", s));
  EXPECT_EQ(s->ticks, 638000000000000000);
  EXPECT_EQ(s->counts, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(s->small, -1) << "absent members keep the constructor's value";
  EXPECT_EQ(s->name, "default");
}

TEST_F(PersitantDataUtilsTest, UnreadableTextIsLoggedAndLeftInPlace) {
  // The cases range from broken syntax and a wrong root value to wrong member types, numbers out
  // of range and invalid text. One bad member rejects the whole record: the pointer stays null and
  // no half-filled object comes back.
  const char* cases[] = {
      "",
      "{",
      "{\"ticks\":1} trailing",
      "[]",
      "null",
      "{\"ticks\":\"638000000000000000\"}",
      "{\"ticks\":6.38e17}",                 // a double cannot carry the ticks exactly
      "{\"ticks\":9223372036854775808}",     // beyond signed 64 bits
      "{\"small\":2147483648}",              // beyond the field's 32 bits
      "{\"counts\":[1,true]}",
      "{\"name\":\"\xFF\"}",                 // not UTF-8
  };
  for (const char* text : cases) {
    Write("bad.json", text);
    // A new capture for each text, so that an error logged for an earlier case cannot satisfy this
    // one's check.
    Engine::LogCapture cap;
    std::shared_ptr<Sample> s;
    EXPECT_FALSE(PersitantDataUtils::LoadData("bad.json", s)) << text;
    EXPECT_EQ(s, nullptr) << text;
    EXPECT_TRUE(cap.Contains("Could not read the record " + dir + "/bad.json", Engine::LogLevel::Error))
        << text;
    EXPECT_EQ(Read("bad.json"), text) << "loading alone never touches the file";
  }
}

TEST_F(PersitantDataUtilsTest, WriteFailuresAreLoggedAndLeaveNothingBehind) {
  Sample s;
  {
    Engine::LogCapture cap;
    PersitantDataUtils::SaveData("no-such-dir/s.json", s);  // must not throw
    EXPECT_TRUE(cap.Contains("Could not save the record " + dir + "/no-such-dir/s.json",
                             Engine::LogLevel::Error));
  }
  {
    // A directory in the record's place: the rename fails, the temporary file goes away.
    fs::create_directory(Path("taken.json"));
    Engine::LogCapture cap;
    PersitantDataUtils::SaveData("taken.json", s);
    EXPECT_TRUE(cap.Contains("Could not save the record " + dir + "/taken.json", Engine::LogLevel::Error));
    // The failed save must leave the directory that occupies the record's name in place.
    EXPECT_TRUE(fs::is_directory(Path("taken.json")));
    EXPECT_FALSE(fs::exists(Path("taken.json.tmp")));
  }
}

TEST_F(PersitantDataUtilsTest, RemoveDataDeletesOnlyAPlainFile) {
  Write("r.json", "{}");
  PersitantDataUtils::RemoveData("r.json");
  EXPECT_FALSE(fs::exists(Path("r.json")));
  PersitantDataUtils::RemoveData("r.json");  // nothing there: no effect
  fs::create_directory(Path("d.json"));
  PersitantDataUtils::RemoveData("d.json");
  EXPECT_TRUE(fs::is_directory(Path("d.json")));
}

TEST_F(PersitantDataUtilsTest, MoveAsideKeepsTheFileUnderATimedName) {
  // The clock stands still at 2024-03-09 14:05:07, which gives the suffix 20240309-140507 with
  // zero-padded parts. As it does not advance, the second move meets a name already taken and gets
  // -1 added.
  Engine::DateTime::SetClock([] { return Engine::DateTime::FromCivil(2024, 3, 9, 14, 5, 7); });
  Write("m.json", "first");
  Engine::LogCapture cap;
  EXPECT_EQ(PersitantDataUtils::MoveAside("m.json"), Path("m.json.unreadable-20240309-140507"));
  Write("m.json", "second");  // again within the same second: never overwrite the first one
  EXPECT_EQ(PersitantDataUtils::MoveAside("m.json"), Path("m.json.unreadable-20240309-140507-1"));
  EXPECT_EQ(Read("m.json.unreadable-20240309-140507"), "first");
  EXPECT_EQ(Read("m.json.unreadable-20240309-140507-1"), "second");
  EXPECT_FALSE(fs::exists(Path("m.json")));
  EXPECT_TRUE(cap.Contains("was kept as " + Path("m.json.unreadable-20240309-140507"),
                           Engine::LogLevel::Warning));
  EXPECT_EQ(PersitantDataUtils::MoveAside("m.json"), "") << "no file, nothing to move";
}
