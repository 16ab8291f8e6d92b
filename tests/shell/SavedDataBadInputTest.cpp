// Damaged or hostile save files: each is refused with one error line naming the file and the
// member, the bytes are kept aside, and the player goes on with a fresh record. Files the
// game could have written itself load as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "shell/SavedDataController.h"
#include "toolkit/data/PersitantDataUtils.h"

namespace fs = std::filesystem;
using Kesto::Toolkit::PersitantDataUtils;

namespace {
const std::string kGems = R"({"inventory":{"keys":[{"type":0,"id":""}],"values":[)";

class SavedDataBadInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/vermelo-badsave-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    Engine::Application::SetPersistentDataPath(dir);
    Engine::DateTime::SetClock([] { return Engine::DateTime::FromCivil(2026, 12, 23, 4, 5, 6); });
  }
  void TearDown() override {
    Engine::DateTime::SetClock({});
    fs::remove_all(dir);
  }
  std::string Path(const std::string& name = "player.json") const { return dir + "/" + name; }
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
  std::string Read(const std::string& name = "player.json") const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::shared_ptr<SavedDataController> Load() {
    auto c = std::make_shared<SavedDataController>();
    c->dataPath = "player.json";
    c->SavedData();
    return c;
  }
  std::string dir;
};
}  // namespace

TEST_F(SavedDataBadInputTest, DamagedFilesAreRefusedNamingTheMemberAndKeptAside) {
  struct Case {
    std::string text;
    std::string member;  // what the error line must name, after the file
  };
  const std::string fresh = Kesto::Toolkit::WriteValue(SavedData()).dump();
  const std::vector<Case> cases = {
      // wrong types
      {R"({"vibrationEnabled":"yes"})", "vibrationEnabled: expected boolean, found string"},
      {R"({"audioEnabled":null})", "audioEnabled: expected boolean, found null"},
      {R"({"levels":{"levelId":"A"}})", "levels: expected array, found object"},
      {R"({"levels":[{"levelId":"A"},{"levelId":7}]})", "levels[1].levelId: expected string, found number"},
      {R"({"levels":[{"levelId":"A","completed":"true"}]})", "levels[0].completed: expected boolean"},
      {R"({"purchasedLevelNames":["A",["B"]]})", "purchasedLevelNames[1]: expected string, found array"},
      {R"({"inventory":[]})", "inventory: expected object, found array"},
      {R"({"inventory":{"keys":[{"type":"CURRENCY","id":""}],"values":[1]}})",
       "inventory.keys[0].type: expected integer, found string"},
      {R"({"inventory":{"keys":[{"type":0,"id":null}],"values":[1]}})", "inventory.keys[0].id: expected string"},
      // numbers out of range, or not whole
      {R"({"rateAskedLevel":2147483648})", "rateAskedLevel: integer 2147483648 out of range"},
      {R"({"rateAskedLevel":-2147483649})", "rateAskedLevel: integer -2147483649 out of range"},
      {R"({"installDate":6.38e17})", "installDate: expected integer, found number"},
      {R"({"installDate":9223372036854775808})", "installDate: integer 9223372036854775808 out of range"},
      {R"({"inventory":{"keys":[{"type":4294967296,"id":""}],"values":[1]}})", "inventory.keys[0].type: integer"},
      // gem counts beyond 64 bits, or not whole
      {kGems + "9223372036854775808]}}", "inventory.values[0]: integer 9223372036854775808 out of range"},
      {kGems + "-9223372036854775809]}}", "inventory.values[0]: expected integer, found number"},
      {kGems + "1e400]}}", "inventory.values[0]"},
      {kGems + "2.5]}}", "inventory.values[0]: expected integer, found number"},
      // keys and values of unequal length, repeated keys
      {R"({"inventory":{"keys":[{"type":0,"id":""},{"type":0,"id":"a"}],"values":[5]}})",
       "inventory: there are 2 keys and 1 values after deserialization"},
      {R"({"inventory":{"values":[5]}})", "inventory: there are 0 keys and 1 values"},
      {R"({"inventory":{"keys":[{"type":0,"id":""},{"type":0,"id":"x"},{"id":"","type":0}],"values":[1,2,3]}})",
       "inventory: keys[2] repeats an earlier key: An item with the same key has already been added."},
      // text that is not UTF-8: a stray byte, an overlong form, a lone surrogate
      {"{\"levels\":[{\"levelId\":\"Duck\xFF\"}]}", "levels[0].levelId: parse error at line 1, column"},
      {"{\"purchasedLevelNames\":[\"A\",\"\xC0\xAF\"]}", "purchasedLevelNames[1]: parse error"},
      {R"({"levels":[{"levelId":"\ud800"}]})", "levels[0].levelId: parse error"},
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
