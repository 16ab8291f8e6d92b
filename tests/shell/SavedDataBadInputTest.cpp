// Damaged or hostile save files: text that does not parse is refused with one error line
// naming the file and the member, and the player goes on with a fresh record; a member that
// cannot be read costs only itself. Either way the bytes are kept aside. Files the game could
// have written itself load as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "shell/SavedDataController.h"
#include "tests/ScratchDir.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
const std::string kGems = R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[)";

class SavedDataBadInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Application::SetPersistentDataPath(dir);
    Engine::DateTime::SetClock([] { return Engine::DateTime::FromCivil(2026, 12, 23, 4, 5, 6); });
  }
  void TearDown() override {
    Engine::DateTime::SetClock({});
  }
  std::string Path(const std::string& name = "player.json") const { return scratch.File(name); }
  void Write(const std::string& text) const { scratch.Write("player.json", text); }
  std::string Read(const std::string& name = "player.json") const { return scratch.Read(name); }
  std::shared_ptr<SavedDataController> Load() {
    auto c = std::make_shared<SavedDataController>();
    c->dataPath = "player.json";
    c->SavedData();
    return c;
  }
  ScratchDir scratch{"badsave"};
  const std::string dir = scratch.path.string();
};
}  // namespace

// Text that cannot be parsed at all costs the whole record.
TEST_F(SavedDataBadInputTest, UnparsableFilesAreRefusedNamingTheMemberAndKeptAside) {
  struct Case {
    std::string text;
    std::string member;  // what the error line must name, after the file
  };
  const std::string fresh = Kesto::Toolkit::WriteValue(SavedData()).dump();
  const std::vector<Case> cases = {
      // text that is not UTF-8: a stray byte, an overlong form, a lone surrogate
      {"{\"levels\":[{\"levelId\":\"Duck\xFF\"}]}", "levels[0].levelId: parse error at line 1, column"},
      {"{\"purchasedLevelNames\":[\"A\",\"\xC0\xAF\"]}", "purchasedLevelNames[1]: parse error"},
      {R"({"levels":[{"levelId":"\ud800"}]})", "levels[0].levelId: parse error"},
      // a number beyond any range
      {kGems + "1e400]}}", "inventory.values[0]"},
      // cut short, or not a record at all
      {R"({"levels":[{"levelId":"A","completed":true}],"installDate":)", "installDate: parse error"},
      {"", "parse error at line 1, column 1"},
      {"[]", "expected an object, found array"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.text);
    fs::remove_all(dir);
    fs::create_directory(dir);
    Write(k.text);
    Engine::LogCapture cap;
    auto c = Load();
    int errors = 0;
    for (const auto& e : cap.Entries()) {
      if (e.level != Engine::LogLevel::Error) continue;
      ++errors;
      EXPECT_EQ(e.message.rfind("Could not read the record " + Path() + ": ", 0), 0u) << e.message;
      EXPECT_NE(e.message.find(k.member), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << "one line";
      EXPECT_EQ(e.message.find('\xFF'), std::string::npos) << "no raw bytes in the log";
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(Read(), fresh) << "the player goes on with a fresh record";
    EXPECT_EQ(Read("player.json.unreadable-20261223-040506"), k.text) << "the damaged file is kept";
  }
}

// A member that parses but cannot be read costs only itself: it keeps its default (an element
// of a list is left out), with one error line naming it; the rest of the player's progress is
// kept, the file as it was is kept aside and the file then holds the repaired record.
TEST_F(SavedDataBadInputTest, ADamagedMemberCostsOnlyItself) {
  using Json = Kesto::Toolkit::Json;
  auto progress = [] {
    auto d = std::make_shared<SavedData>();
    d->inventory.SetCount(SavedDataTUType::CURRENCY, 120);
    d->AddSavedLevelData(std::make_shared<SavedLevelData>("A"))->completed = true;
    d->AddSavedLevelData(std::make_shared<SavedLevelData>("B"))->completed = true;
    d->installDate = 638000000000000000;
    d->purchasedLevelNames = {"Cake", "Vase"};
    d->purchasedLevelGroupNames = {"Shop"};
    d->vibrationEnabled = false;
    d->audioEnabled = false;
    d->rateAskedLevel = 4;
    d->hasAskedNotificationPermission = true;
    return d;
  };
  struct Case {
    const char* member;
    std::string damaged;  // the member's new value, as JSON text
    std::string logged;   // after "Could not read "
    std::function<void(SavedData&)> expected;  // what is lost from the progress
  };
  const std::vector<Case> cases = {
      {"audioEnabled", "1", "audioEnabled in the record " + Path() + ": expected boolean, found number; audioEnabled keeps its default",
       [](SavedData& d) { d.audioEnabled = true; }},
      {"vibrationEnabled", R"("yes")", "vibrationEnabled in the record " + Path() + ": expected boolean, found string",
       [](SavedData& d) { d.vibrationEnabled = true; }},
      {"hasAskedNotificationPermission", "null", "hasAskedNotificationPermission in the record",
       [](SavedData& d) { d.hasAskedNotificationPermission = false; }},
      {"rateAskedLevel", "2147483648", "rateAskedLevel in the record " + Path() + ": integer 2147483648 out of range",
       [](SavedData& d) { d.rateAskedLevel = -1; }},
      {"rateAskedLevel", "-2147483649", "rateAskedLevel in the record " + Path() + ": integer -2147483649 out of range",
       [](SavedData& d) { d.rateAskedLevel = -1; }},
      {"installDate", "6.38e17", "installDate in the record " + Path() + ": expected integer, found number",
       [](SavedData& d) { d.installDate = 0; }},
      {"installDate", "9223372036854775808", "installDate in the record " + Path() + ": integer 9223372036854775808 out of range",
       [](SavedData& d) { d.installDate = 0; }},
      // tick counts outside the calendar would throw the daily schedule off its range
      {"installDate", "9223372036854775807",
       "installDate in the record " + Path() + ": 9223372036854775807 is not a date-time between the years 1 and 9999; "
       "installDate keeps its default",
       [](SavedData& d) { d.installDate = 0; }},
      {"installDate", "-9223372036854775808", "installDate in the record " + Path() + ": -9223372036854775808 is not a date-time",
       [](SavedData& d) { d.installDate = 0; }},
      {"installDate", "3155378976000000000", "installDate in the record " + Path() + ": 3155378976000000000 is not a date-time",
       [](SavedData& d) { d.installDate = 0; }},
      {"installDate", "-1", "installDate in the record " + Path() + ": -1 is not a date-time",
       [](SavedData& d) { d.installDate = 0; }},
      {"levels", R"({"levelId":"A"})", "levels in the record " + Path() + ": expected array, found object; levels keeps its default",
       [](SavedData& d) { d.levels.clear(); }},
      {"levels", R"([{"levelId":"A","completed":true},{"levelId":7}])",
       "levels[1].levelId in the record " + Path() + ": expected string, found number; levels[1] is left out",
       [](SavedData& d) { d.levels.resize(1); }},
      {"levels", R"([{"levelId":"A","completed":"true"},{"levelId":"B","completed":true}])",
       "levels[0].completed in the record " + Path() + ": expected boolean, found string; levels[0] is left out",
       [](SavedData& d) { d.levels.erase(d.levels.begin()); }},
      {"purchasedLevelNames", R"(["Cake",["B"],"Vase"])",
       "purchasedLevelNames[1] in the record " + Path() + ": expected string, found array; purchasedLevelNames[1] is left out",
       [](SavedData&) {}},  // Cake and Vase stay
      {"purchasedLevelGroupNames", R"("Shop")", "purchasedLevelGroupNames in the record " + Path() + ": expected array, found string",
       [](SavedData& d) { d.purchasedLevelGroupNames.clear(); }},
      {"inventory", "[]", "inventory in the record " + Path() + ": expected object, found array; inventory keeps its default",
       [](SavedData& d) { d.inventory = {}; }},
      {"inventory", R"({"keys":[{"type":"CURRENCY","id":""}],"values":[120]})",
       "inventory.keys[0].type in the record " + Path() + ": expected integer, found string; inventory keeps its default",
       [](SavedData& d) { d.inventory = {}; }},
      {"inventory", R"({"keys":[{"type":0,"id":""},{"type":0,"id":"a"}],"values":[120]})",
       "inventory in the record " + Path() + ": there are 2 keys and 1 values after deserialization",
       [](SavedData& d) { d.inventory = {}; }},
      {"inventory", R"({"keys":[{"type":0,"id":""},{"id":"","type":0}],"values":[120,5]})",
       "inventory in the record " + Path() + ": keys[1] repeats an earlier key: An item with the same key has already been added.",
       [](SavedData& d) { d.inventory = {}; }},
      {"inventory", kGems.substr(13) + "9223372036854775808]}",
       "inventory.values[0] in the record " + Path() + ": integer 9223372036854775808 out of range",
       [](SavedData& d) { d.inventory = {}; }},
      {"inventory", kGems.substr(13) + "2.5]}", "inventory.values[0] in the record " + Path() + ": expected integer, found number",
       [](SavedData& d) { d.inventory = {}; }},
  };
  for (const Case& k : cases) {
    Json j = Json::parse(Kesto::Toolkit::WriteValue(*progress()).dump());
    j[k.member] = Json::parse(k.damaged);
    const std::string text = j.dump();
    SCOPED_TRACE(text);
    fs::remove_all(dir);
    fs::create_directory(dir);
    Write(text);
    Engine::LogCapture cap;
    auto c = Load();
    std::vector<std::string> errors;
    for (const auto& e : cap.Entries())
      if (e.level == Engine::LogLevel::Error) errors.push_back(e.message);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Could not read " + k.logged, 0), 0u) << errors[0];

    auto expected = progress();
    k.expected(*expected);
    const std::string kept = Kesto::Toolkit::WriteValue(*expected).dump();
    EXPECT_EQ(Kesto::Toolkit::WriteValue(c->SavedData()).dump(), kept) << "everything else is kept";
    EXPECT_EQ(Read(), kept) << "the file holds the repaired record";
    EXPECT_EQ(Read("player.json.unreadable-20261223-040506"), text) << "the file as it was is kept aside";

    // Read again: nothing is wrong any more, nothing logged, nothing more kept aside.
    Engine::LogCapture again;
    auto c2 = Load();
    EXPECT_FALSE(again.Contains("Could not read"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  }
}

TEST_F(SavedDataBadInputTest, AHugeFileIsRefusedWithoutReadingItAndKeptAside) {
  const size_t size = 100u << 20;
  {
    // A plausible record that just goes on: one enormous level name.
    std::ofstream out(Path(), std::ios::binary);
    const std::string head = R"({"levels":[{"levelId":")";
    out << head;
    std::string chunk(1 << 20, 'a');
    for (size_t written = head.size(); written < size; written += chunk.size())
      out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
  }
  ASSERT_EQ(fs::file_size(Path()), size);
  Engine::LogCapture cap;
  auto c = Load();
  EXPECT_TRUE(cap.Contains("Could not read the record " + Path() + ": the file has 104857600 bytes, more than the "
                           "16777216 a record may have",
                           Engine::LogLevel::Error));
  EXPECT_TRUE(c->SavedData().levels.empty());
  EXPECT_EQ(Read(), Kesto::Toolkit::WriteValue(SavedData()).dump());
  EXPECT_EQ(fs::file_size(Path("player.json.unreadable-20261223-040506")), size) << "kept whole";
}

TEST_F(SavedDataBadInputTest, FilesTheGameCouldHaveWrittenLoadAsTheyAre) {
  struct Case {
    std::string text;
    int64_t gems;
    size_t levels;
    bool audio;
  };
  const std::vector<Case> cases = {
      // absent members keep their defaults, at any depth
      {"{}", 0, 0, true},
      {R"({"inventory":{}})", 0, 0, true},
      {R"({"levels":[{}],"inventory":{"keys":[{}],"values":[3]}})", 3, 1, true},
      // negative balances are possible: a negative reward lowers the balance unchecked
      {kGems + "-5]}}", -5, 0, true},
      {kGems + "-9223372036854775808]}}", INT64_MIN, 0, true},
      {kGems + "9223372036854775807]}}", INT64_MAX, 0, true},
      // a member given twice: the later one counts, as JSON readers do
      {R"({"audioEnabled":true,"audioEnabled":false})", 0, 0, false},
      // UTF-8 names, escaped or not
      {"{\"levels\":[{\"levelId\":\"Canard \xC3\xA9t\xC3\xA9 \\u00e9 \\ud83c\\udfa8\"}]}", 0, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Write(k.text);
    Engine::LogCapture cap;
    auto c = Load();
    EXPECT_FALSE(cap.Contains("Could not read")) << (cap.Entries().empty() ? "" : cap.Entries().back().message);
    EXPECT_EQ(c->SavedData().inventory.GetCount(SavedDataTUType::CURRENCY), k.gems);
    EXPECT_EQ(c->SavedData().levels.size(), k.levels);
    EXPECT_EQ(c->SavedData().audioEnabled, k.audio);
    EXPECT_EQ(Read(), k.text) << "loading alone rewrites nothing";
  }
}
