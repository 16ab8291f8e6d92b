/*
 * Checks how JSON files become scenes, templates and records, and how preferences and URLs are
 * handled. The fixture points Resources at a temporary folder, a test writes its JSON there, and
 * the loader fills the test types through their Fields methods. Thrower gathers the kinds of
 * member to cover: plain values, references to objects and components, a nested struct, a shared
 * asset and an event. The resource root and the cached resources are shared by the whole process,
 * so they are reset around every test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/Archive.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/UniqueInstance.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

struct Tuning {
  float speed = 1;
  std::vector<int> steps;
  void Fields(Archive& ar) {
    ar("speed", speed);
    ar("steps", steps);
  }
};

class TuningDef : public Asset {
public:
  int64_t big = 0;
  Color tint;
  std::shared_ptr<TuningDef> next;
  void Fields(Archive& ar) override {
    ar("big", big);
    ar("tint", tint);
    ar("next", next);
  }
};
VERMELO_ASSET(TuningDef, "TestTuningDef");

class Thrower : public Component {
public:
  int count = 3;
  std::string label = "none";
  Ref<GameObject> target;
  Ref<Thrower> partner;
  Tuning tuning;
  std::shared_ptr<TuningDef> def;
  Event<> onThrow;
  int awakeCount = 0;
  // Noted inside Awake, because a check after loading could not tell whether the reference was
  // filled in before Awake or after it.
  bool targetSetAtAwake = false;
  void Fields(Archive& ar) override {
    ar("count", count);
    ar("label", label);
    ar("target", target);
    ar("partner", partner);
    ar("tuning", tuning);
    ar("def", def);
    ar("onThrow", onThrow);
  }

protected:
  void Awake() override {
    ++awakeCount;
    targetSetAtAwake = bool(target);
  }
};
// Scene files name the component by this registered string and not by the C++ class name, so
// changing it means changing the JSON in the tests as well.
VERMELO_COMPONENT(Thrower, "TestThrower");

class Solo : public UniqueInstance<Solo> {
public:
  int inits = 0;

protected:
  void InitInstance() override { ++inits; }
};
VERMELO_COMPONENT(Solo, "TestSolo");

class SceneData : public ::testing::Test {
protected:
  void SetUp() override {
    Time::Reset();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = std::filesystem::temp_directory_path() / ("vermelo-assets-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "records");
    std::filesystem::create_directories(dir / "templates");
    // Loaded resources are kept by name, and a later test may reuse a name with other contents, so
    // the old ones are dropped before the root changes.
    Resources::UnloadAll();
    Resources::SetRoot(dir.string());
  }
  void TearDown() override {
    Resources::UnloadAll();
    // Puts back the regular asset root, since the temporary folder is about to be deleted.
    Resources::SetRoot(VERMELO_ASSETS_DIR);
    std::filesystem::remove_all(dir);
  }
  // An ofstream does not create folders, so the parent folder has to exist before this is called.
  // SetUp makes only records and templates; tests that need scenes make it themselves.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(dir / rel) << text;
  }
  std::filesystem::path dir;
};

TEST_F(SceneData, SceneFileBuildsObjectsWithFieldsAndReferencesBeforeAwake) {
  Write("records/Fast.json", R"({"type": "TestTuningDef", "big": 638000000000000001, "tint": "#FF8000", "next": "Fast"})");
  Write("scenes_Main.json", "");
  std::filesystem::create_directories(dir / "scenes");
  // Component 2 points forward to object 3 and component 4, which appear only later among the
  // children, so references can be resolved only once the whole tree has been built. Objects and
  // components share one set of ids. The unknownMember entry has no matching field and must not
  // make the load fail.
  Write("scenes/Main.json", R"({"type": "Scene", "objects": [
    {"name": "Root", "id": 1, "components": [
       {"type": "TestThrower", "id": 2, "count": 7, "label": "x", "target": 3, "partner": 4,
        "tuning": {"speed": 2.5, "steps": [1, 2]}, "def": "Fast", "unknownMember": true,
        "onThrow": [{"target": 3, "method": "SetActive", "argument": false}]}],
     "children": [
       {"name": "Child", "id": 3, "transform": {"position": [1, 2, 3]},
        "components": [{"type": "TestThrower", "id": 4}]}]}]})");
  Scene scene;
  auto roots = SceneLoader::LoadScene("Main", scene);
  ASSERT_EQ(roots.size(), 1u);
  auto* t = roots[0]->GetComponent<Thrower>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->count, 7);
  EXPECT_EQ(t->label, "x");
  EXPECT_EQ(t->target->name, "Child");
  EXPECT_TRUE(t->targetSetAtAwake);
  EXPECT_EQ(t->partner.get(), t->target->GetComponent<Thrower>());
  EXPECT_FLOAT_EQ(t->tuning.speed, 2.5f);
  EXPECT_EQ(t->tuning.steps, (std::vector<int>{1, 2}));
  ASSERT_TRUE(t->def);
  EXPECT_EQ(t->def->big, 638000000000000001LL);  // exact beyond double precision
  // The green part of #FF8000 is hex 80, which is 128 of 255.
  EXPECT_FLOAT_EQ(t->def->tint.g, 128 / 255.0f);
  EXPECT_EQ(t->def->next, t->def);  // a record may refer to itself
  EXPECT_EQ(t->target->transform()->localPosition, Vector3(1, 2, 3));
  // Runs the SetActive call with argument false that the JSON attached to object 3, the child.
  t->onThrow.Invoke();  // designer-attached call
  EXPECT_FALSE(t->target->activeSelf());
}

TEST_F(SceneData, BadDataGivesAnErrorNamingFileAndMemberAndLeavesNothing) {
  std::filesystem::create_directories(dir / "scenes");
  struct Case { std::string body; std::string expected; };
  // Each body becomes the only entry of the objects array, so error paths start at objects[0]. For
  // example, 99999999999 does not fit the int count, whose largest value is 2147483647, and in the
  // steps list the bad "x" sits at index 1.
  std::vector<Case> cases = {
      {R"({"name": "A", "components": [{"type": "NoSuchThing"}]})", "unknown component type NoSuchThing"},
      {R"({"name": "A", "components": [{"type": "TestThrower", "count": "many"}]})", "objects[0].components[0].count"},
      {R"({"name": "A", "components": [{"type": "TestThrower", "count": 99999999999}]})", "out of range"},
      {R"({"name": "A", "components": [{"type": "TestThrower", "target": 77}]})", "no object or component with id 77"},
      {R"({"name": "A", "id": 1, "children": [{"name": "B", "id": 1}]})", "used twice"},
      {R"({"name": "A", "components": [{"type": "TestThrower", "def": "Missing"}]})", "no resource named 'Missing'"},
      {R"({"name": "A", "components": [{"type": "TestThrower", "tuning": {"steps": [1, "x"]}}]})", "tuning.steps[1]"},
  };
  for (auto& c : cases) {
    Write("scenes/Bad.json", R"({"type": "Scene", "objects": [)" + c.body + "]}");
    Scene scene;
    try {
      SceneLoader::LoadScene("Bad", scene);
      // Reached only when the load did not throw. ADD_FAILURE records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const SerializationError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
    // Objects built before the error was found must be gone again, so a failed load leaves the
    // scene as empty as it was.
    EXPECT_EQ(scene.ObjectCount(), 0u) << c.body;
  }
  Write("scenes/Broken.json", "{\"type\": \"Scene\", ");
  Scene scene;
  EXPECT_THROW(SceneLoader::LoadScene("Broken", scene), SerializationError);
  EXPECT_THROW(Resources::LoadJson("../etc/passwd"), SerializationError);
}

TEST_F(SceneData, CopyingATemplateRemapsInnerReferencesAndKeepsOuterOnes) {
  Write("templates/Ball.json", R"({"type": "Template", "root": {"name": "Ball", "id": 1, "active": false,
     "components": [{"type": "TestThrower", "id": 2, "count": 5, "target": 3}],
     "children": [{"name": "Trail", "id": 3}]}})");
  Scene scene;
  GameObject* tmpl = Resources::LoadTemplate("Ball");
  // A second load returns the same object, so a change made to a template would be seen by every
  // later user of it.
  EXPECT_EQ(Resources::LoadTemplate("Ball"), tmpl);
  EXPECT_EQ(tmpl->GetComponent<Thrower>()->awakeCount, 0);  // templates never run
  auto* holder = scene.CreateGameObject("Holder");
  auto* outside = scene.CreateGameObject("Outside");

  GameObject* copy = Instantiate(tmpl, holder->transform());
  auto* t = copy->GetComponent<Thrower>();
  EXPECT_EQ(t->count, 5);
  // Id 3 in the template meant its own Trail. The copy must point at the Trail inside the copy,
  // not at the template's.
  EXPECT_EQ(t->target.get(), copy->transform()->Find("Trail")->gameObject());
  EXPECT_EQ(t->awakeCount, 0);  // born inactive like its template
  copy->SetActive(true);
  EXPECT_EQ(t->awakeCount, 1);

  // Outside is not part of the copied tree, so there is no counterpart to map to and the next copy
  // must keep this very reference.
  t->target = outside;
  t->count = 9;
  GameObject* second = Instantiate(copy, nullptr);
  EXPECT_EQ(second->GetComponent<Thrower>()->target.get(), outside);
  EXPECT_EQ(second->GetComponent<Thrower>()->count, 9);
  EXPECT_NE(second->GetInstanceID(), copy->GetInstanceID());
  // The source was awake already, yet this is 1 and not 2: awakeCount is not listed in Fields, and
  // the new copy, born active, wakes once by itself.
  EXPECT_EQ(second->GetComponent<Thrower>()->awakeCount, 1);
}

TEST_F(SceneData, UniqueInstanceKeepsTheFirstAndWarnsForTheNext) {
  Scene scene;
  LogCapture log;
  auto* first = scene.CreateGameObject("A")->AddComponent<Solo>();
  auto* second = scene.CreateGameObject("B")->AddComponent<Solo>();
  EXPECT_EQ(Solo::Instance(), first);
  EXPECT_TRUE(log.Contains("There is more than one instance of type TestSolo", LogLevel::Warning));
  EXPECT_EQ(first->inits, 1);
  // The extra instance is still initialised; it only fails to become the one that Instance
  // returns.
  EXPECT_EQ(second->inits, 1);
  DestroyImmediate(first->gameObject());
  // The second Solo is still alive here, but it does not move up to take the empty place.
  EXPECT_EQ(Solo::Instance(), nullptr);  // a destroyed instance reads as empty
}

TEST_F(SceneData, PreferencesPersistInTheDataDirectory) {
  auto data = dir / "data";
  Application::SetPersistentDataPath(data.string());
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 4), 4);
  PlayerPrefs::SetInt("level", 3);
  PlayerPrefs::SetString("name", "ana");
  // Drops the values held in memory, so the reads below show what the setters wrote to disk
  // without a separate save call.
  PlayerPrefs::Reload();
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "ana");
  EXPECT_FALSE(std::filesystem::exists(data / "prefs.json.tmp"));
  std::ofstream(data / "prefs.json") << "garbage";
  PlayerPrefs::Reload();
  // Capturing starts after Reload, so the expected warning has to come from the GetInt below,
  // which is where the damaged file gets read. The caller's default is returned in that case.
  LogCapture log;
  EXPECT_EQ(PlayerPrefs::GetInt("level", -1), -1);
  EXPECT_TRUE(log.Contains("unreadable", LogLevel::Warning));
}

TEST(OpenUrl, OnlyKnownSchemesReachTheSystem) {
  std::vector<std::string> opened;
  // The handler captures a local vector by reference, so the previous one must be restored before
  // the test returns.
  auto previous = Application::SetUrlHandler([&](const std::string& u) { opened.push_back(u); });
  LogCapture log;
  EXPECT_TRUE(Application::OpenURL("https://example.com/app?id=1"));
  EXPECT_TRUE(Application::OpenURL("market://details?id=x"));
  EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
  EXPECT_FALSE(Application::OpenURL("--help"));
  EXPECT_FALSE(Application::OpenURL("https://a\nb"));
  // Counts only the two accepted addresses, which shows that the refused ones never reached the
  // handler.
  EXPECT_EQ(opened.size(), 2u);
  Application::SetUrlHandler(previous);
}

}  // namespace
