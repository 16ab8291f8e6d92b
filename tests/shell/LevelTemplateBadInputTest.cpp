// Level templates that are wrong in the ways designers get them wrong: each is refused with one
// line naming its file and the member, nothing of it stays in memory, and the next level loads as
// if nothing had happened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "shell/LevelDef.h"
#include "tests/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The scratch files are used alongside the regular content: the cases name models/House.glb and
// CoreDef without writing them.
class LevelTemplateBadInputTest : public ScratchOverlayTest {
protected:
  LevelTemplateBadInputTest() : ScratchOverlayTest("badlevels", {"templates", "models"}) {}
  // A template with one painted part whose paint-target component is `target`.
  static std::string LevelWith(const std::string& target, const std::string& more = "") {
    // The layout fixes the member paths the cases expect: Part is children[0] and its target
    // components[0]. Text in `more` must begin with a comma and becomes children[1]. Ids 1, 2 and
    // 10 are taken, which the duplicate-id case exploits by reusing 10.
    return R"({"type": "Template", "root": {"name": "Broken", "id": 1, "active": false,
      "components": [{"type": "Level", "id": 2}],
      "children": [{"name": "Part", "id": 10, "components": [)" +
           target + "]}" + more + "]}}";
  }
};

}  // namespace

TEST_F(LevelTemplateBadInputTest, BrokenLevelTemplatesAreRefusedNamingFileAndMemberAndLeaveNothing) {
  // A sound paint target, used where the fault lies elsewhere in the template, so that the level
  // is not refused for having nothing to paint. It also serves for the mended level at the end.
  const std::string wall = R"({"type": "LevelPaintTarget", "id": 11, "targetColor": "#F2D0A4", "mesh": "models/House.glb#Walls"})";
  Write("models/Junk.glb", "glTF but not really");
  // Closes the ring: Broken refers to Loop in one case, and Loop refers back to Broken. Other
  // cases do not mention Loop, so it does not affect them.
  Write("templates/Loop.json", R"({"type": "Template", "root": {"name": "Loop",
      "components": [{"type": "UIDebugToggle", "lockedPanel": {"template": "Broken"}}]}})");
  struct Case {
    const char* what;
    std::string text;
    std::string member;  // what the line must say after the file
  };
  // Wrapping 300 times gives 301 nested objects, past the limit of 256. Each wrap adds an object
  // and an array, so the JSON is roughly 600 deep and stays under the separate limit of 1024,
  // which would otherwise refuse it first.
  std::string deep = R"({"name": "Deep"})";
  for (int i = 0; i < 300; ++i) deep = R"({"name": "D", "children": [)" + deep + "]}";
  // The faults arise at different stages, from JSON parsing through resolving meshes and ids to
  // the level's own rules, and the expected text shows which stage refused. The 200000 brackets
  // must yield an error and not exhaust the stack. 1e999 is beyond a double's range. The
  // switched-off case has a sound target under an inactive part, which does not count, whereas the
  // inactive root that LevelWith writes does no harm.
  const Case cases[] = {
      {"an unknown component type", LevelWith(R"({"type": "LevelPaintTargett", "id": 11})"),
       "member 'root.children[0].components[0].type': unknown component type LevelPaintTargett"},
      {"a mesh that does not exist", LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "meshes/Gone"})"),
       "member 'root.children[0].components[0].mesh': no resource named 'meshes/Gone'"},
      {"a model file that does not exist", LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "models/Gone.glb#Walls"})"),
       "member 'root.children[0].components[0].mesh': no model file 'models/Gone.glb'"},
      {"a part the model does not have",
       LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "models/House.glb#Porch"})"),
       "House.glb: no part named 'Porch' (it has Chimney, Door, Roof, Walls)"},
      {"a model file that is not glTF", LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "models/Junk.glb#Walls"})"),
       "Junk.glb: "},
      {"a part named outside the content",
       LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "../models/House.glb#Walls"})"),
       "the model part '../models/House.glb#Walls' is not allowed"},
      {"a paint target without a mesh", LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "targetColor": "#FFFFFF"})"),
       "member 'root.children[0].components[0].mesh': a paint target needs a mesh"},
      {"a record of another kind where a mesh goes",
       LevelWith(R"({"type": "LevelPaintTarget", "id": 11, "mesh": "CoreDef"})"),
       "member 'root.children[0].components[0].mesh': the record is not of the required type"},
      {"a reference to an id that is nowhere", LevelWith(wall, R"(, {"name": "Sound", "components": [
         {"type": "UIDebugToggle", "lockedPanel": 404}]})"),
       "member 'root.children[1].components[0].lockedPanel': no object or component with id 404"},
      {"two objects with one id", LevelWith(wall, R"(, {"name": "Twin", "id": 10})"),
       "member 'root.children[1].id': the id 10 is used twice"},
      {"templates that refer to each other in a ring", LevelWith(wall, R"(, {"name": "Ring", "components": [
         {"type": "UIDebugToggle", "lockedPanel": {"template": "Loop"}}]})"),
       "template 'Broken' refers to itself"},
      {"a hierarchy nested beyond reason", LevelWith(wall, ", " + deep), "is nested deeper than 256 levels"},
      {"a member nested beyond reason", R"({"type": "Template", "root": {"name": "Broken", "junk": )" +
                                             std::string(200000, '[') + std::string(200000, ']') + "}}",
       "nested deeper than 1024 levels"},
      {"a level with nothing to paint", R"({"type": "Template", "root": {"name": "Broken", "id": 1, "active": false,
         "components": [{"type": "Level", "id": 2}], "children": [{"name": "Part", "id": 10}]}})",
       "member 'root.components[0]': a level needs at least one paint target"},
      {"a level whose only paint target is switched off",
       R"({"type": "Template", "root": {"name": "Broken", "id": 1, "active": false,
         "components": [{"type": "Level", "id": 2}],
         "children": [{"name": "Part", "id": 10, "active": false, "components": [)" + wall + "]}]}}",
       "member 'root.components[0]': a level needs at least one paint target"},
      {"a number beyond any type", R"({"type": "Template", "root": {"name": "Broken", "id": 1e999}})",
       "not valid JSON"},
      {"text that is not JSON", "{\"type\": \"Template\", \"root\": {\"name\": \"Broken\",", "not valid JSON"},
  };
  Resources::LoadAsset("CoreDef");  // brings the ball and effect templates it names
  // Counted after CoreDef is loaded, because the case that names CoreDef as a mesh would otherwise
  // add its templates and look like a leak.
  const size_t stored = Resources::TemplateStore().ObjectCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case overwrites the same file, and nothing is unloaded in between, so each load must
    // read the file afresh after the previous failure.
    const std::string path = Write("templates/Broken.json", c.text);
    LogCapture cap;
    EXPECT_EQ(LevelTemplateRef("Broken").Get(), nullptr);
    int errors = 0;
    for (const auto& e : cap.Entries()) {
      if (e.level != LogLevel::Error) continue;
      ++errors;
      // rfind with position 0 matches at the start alone, so the line has to begin with the
      // level's name and the file's path.
      EXPECT_EQ(e.message.rfind("Level template Broken cannot be loaded: " + path, 0), 0u) << e.message;
      EXPECT_NE(e.message.find(c.member), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << e.message;
    }
    // Exactly one error: none would leave the designer without a reason, and a second would mean
    // that an outer stage reported the same fault again. It also proves that the checks in the
    // loop ran.
    EXPECT_EQ(errors, 1);
    // Compared after every case, so the one that leaves objects behind is named by the trace.
    EXPECT_EQ(Resources::TemplateStore().ObjectCount(), stored) << "nothing half-built is kept";
  }
  // Mended, the same level loads: the failures were not remembered.
  Write("templates/Broken.json", LevelWith(wall));
  // Resources are not unloaded before this call, so a remembered failure would show up here as
  // null.
  GameObject* fixed = LevelTemplateRef("Broken").Get();
  ASSERT_NE(fixed, nullptr);
  EXPECT_NE(fixed->transform()->Find("Part"), nullptr);
  EXPECT_NE(LevelTemplateRef("House").Get(), nullptr) << "bundled levels are untouched";
}
