/*
 * Checks the order in which a scene calls its components, from waking to destruction. Recorder
 * components append each call they receive to one shared journal, and the tests change objects,
 * run scene.Frame with a chosen time step and compare the journal with the expected list. Some
 * tests compare the entire journal, others filter it by call name. The fixture clears the journal
 * and resets the clock before every test, and tests clear the journal again to leave out the calls
 * caused by their own setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

std::vector<std::string> journal;

// Writes every call it receives as "<name>.<call>".
class Recorder : public Component {
public:
  std::string tagName;
  // Optional hooks that let a test act from inside a call. They run after the call is written
  // down, so whatever they cause appears later in the journal.
  std::function<void(Recorder*)> onAwake, onStart, onUpdate;

protected:
  void Awake() override {
    journal.push_back(tagName + ".Awake");
    if (onAwake) onAwake(this);
  }
  void OnEnable() override { journal.push_back(tagName + ".OnEnable"); }
  void Start() override {
    journal.push_back(tagName + ".Start");
    if (onStart) onStart(this);
  }
  void FixedUpdate() override { journal.push_back(tagName + ".FixedUpdate"); }
  void Update() override {
    journal.push_back(tagName + ".Update");
    if (onUpdate) onUpdate(this);
  }
  void LateUpdate() override { journal.push_back(tagName + ".LateUpdate"); }
  void OnDisable() override { journal.push_back(tagName + ".OnDisable"); }
  void OnDestroy() override { journal.push_back(tagName + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { journal.push_back(tagName + (p ? ".Pause" : ".Resume")); }
};

// The tag is set only after AddComponent returns. On an active object Awake and OnEnable have run
// by then and stand in the journal as ".Awake" and ".OnEnable"; on an inactive object they come
// later and carry the tag.
Recorder* AddRecorder(GameObject* go, const std::string& tag) {
  auto* r = go->AddComponent<Recorder>();
  r->tagName = tag;
  journal.push_back(tag + ".Added");
  return r;
}

// Returns the entries ending in the suffix, in journal order. Pass the leading dot: ".Update" then
// does not match "a.FixedUpdate" or "a.LateUpdate", while "Update" would match all three. The size
// check comes first because the subtraction would wrap around for an entry shorter than the
// suffix.
std::vector<std::string> Only(const std::string& suffix) {
  std::vector<std::string> out;
  for (auto& e : journal)
    if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(e);
  return out;
}

class SceneLifecycle : public ::testing::Test {
protected:
  void SetUp() override {
    Time::Reset();
    journal.clear();
  }
  Scene scene;
};

using Calls = std::vector<std::string>;

TEST_F(SceneLifecycle, ActiveObjectWakesAtOnceAndStartsBeforeItsFirstUpdate) {
  auto* go = scene.CreateGameObject("A");
  journal.clear();
  auto* r = go->AddComponent<Recorder>();
  // Awake ran before tagName was set; the tag is set by then for the rest.
  r->tagName = "a";
  scene.Frame(0.02f);
  EXPECT_EQ(journal, (Calls{".Awake", ".OnEnable", "a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(SceneLifecycle, FrameOrderFollowsCreationOrderInEveryList) {
  auto* a = scene.CreateGameObject("A");
  auto* b = scene.CreateGameObject("B", a->transform());
  auto* c = scene.CreateGameObject("C");
  // Components are added in the reverse of the order in which the objects were made, and b sits
  // below a. The expected lists therefore show that the order in which components were added
  // decides, not object order or hierarchy.
  AddRecorder(c, "c");
  AddRecorder(b, "b");
  AddRecorder(a, "a");
  journal.clear();
  scene.Frame(0.05f);  // two fixed steps at 0.02
  EXPECT_EQ(Only(".Start"), (Calls{"c.Start", "b.Start", "a.Start"}));
  EXPECT_EQ(Only(".FixedUpdate"), (Calls{"c.FixedUpdate", "b.FixedUpdate", "a.FixedUpdate",
                                         "c.FixedUpdate", "b.FixedUpdate", "a.FixedUpdate"}));
  EXPECT_EQ(Only(".Update"), (Calls{"c.Update", "b.Update", "a.Update"}));
  // Every Start precedes every FixedUpdate, every FixedUpdate every Update, then LateUpdate.
  auto pos = [](const std::string& s) { return std::find(journal.begin(), journal.end(), s) - journal.begin(); };
  // The lookup finds the first occurrence, so with two fixed steps these lines compare against the
  // first step. The last component of one phase is set against the first of the next.
  EXPECT_LT(pos("a.Start"), pos("c.FixedUpdate"));
  EXPECT_LT(pos("a.FixedUpdate"), pos("c.Update"));
  EXPECT_LT(pos("a.Update"), pos("c.LateUpdate"));
}

// The frame walks only components that have calls of their own, and drops the others and the
// destroyed ones as it goes: what stays must keep its calls and its order through that.
TEST_F(SceneLifecycle, CallsKeepTheirOrderWhileQuietAndDestroyedComponentsDropOut) {
  struct Quiet : Component {};  // no calls of its own
  std::vector<Recorder*> r;
  for (const char* tag : {"a", "b", "c", "d"}) {
    GameObject* go = scene.CreateGameObject(tag);
    // Puts a component without calls before each recorder, so that removing the quiet ones has to
    // close gaps between entries that stay.
    go->AddComponent<Quiet>();
    r.push_back(AddRecorder(go, tag));
  }
  scene.Frame(0.02f);
  // e made in a's Update joins from the next frame, after d; c is switched off a while; d goes.
  r[0]->onUpdate = [this](Recorder*) {
    AddRecorder(scene.CreateGameObject("e"), "e");
    journal.push_back("made e");
  };
  // Switched off for the next two frames. When c returns for the last frame it must take its old
  // place between b and e, not join at the end.
  r[2]->gameObject()->SetActive(false);
  journal.clear();
  scene.Frame(0.02f);
  r[0]->onUpdate = nullptr;
  // Destroyed between frames, so d gets no calls at all in the next one.
  Destroy(r[3]->gameObject());
  scene.Frame(0.02f);
  r[2]->gameObject()->SetActive(true);
  scene.Frame(0.02f);
  EXPECT_EQ(Only(".Update"), (Calls{"a.Update", "b.Update", "d.Update",  // e made here
                                    "a.Update", "b.Update", "e.Update",  // d destroyed
                                    "a.Update", "b.Update", "c.Update", "e.Update"}));
  // By frame these are a, b, d, then a, b, e, then a, b, c, e. In the first of them e was made
  // during Update, after the fixed step had already passed.
  EXPECT_EQ(Only(".FixedUpdate").size(), 3u + 3u + 4u);
  EXPECT_EQ(Only(".LateUpdate").back(), "e.LateUpdate");
}

TEST_F(SceneLifecycle, FixedStepsFollowTheScaledClock) {
  auto* go = scene.CreateGameObject("A");
  AddRecorder(go, "a");
  std::vector<float> stepTimes;
  scene.AddFixedStepHook([&] { stepTimes.push_back(Time::time()); });
  // Half a step of 0.02 s: the time is kept and no step runs until the next frame completes it.
  scene.Frame(0.01f);
  EXPECT_TRUE(stepTimes.empty());
  scene.Frame(0.01f);
  ASSERT_EQ(stepTimes.size(), 1u);
  EXPECT_FLOAT_EQ(stepTimes[0], 0.02f);
  // With scale 0 a whole real second adds no game time and no step, while the unscaled clock goes
  // from 0.02 to 1.02.
  Time::SetTimeScale(0);
  scene.Frame(1.0f);
  EXPECT_EQ(stepTimes.size(), 1u);
  EXPECT_FLOAT_EQ(Time::time(), 0.02f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 1.02f);
  Time::SetTimeScale(2);
  // At scale 2 the frame counts as 0.04 s, which gives two more steps and a total of three.
  scene.Frame(0.02f);
  EXPECT_EQ(stepTimes.size(), 3u);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.04f);
}

TEST_F(SceneLifecycle, InactiveObjectsWaitForActivationParentsFirst) {
  auto* root = scene.CreateGameObject("Root");
  root->SetActive(false);
  auto* child = scene.CreateGameObject("Child", root->transform());
  AddRecorder(child, "child");
  AddRecorder(root, "root");
  scene.Frame(0.02f);
  EXPECT_EQ(journal, (Calls{"child.Added", "root.Added"}));
  EXPECT_FALSE(child->activeInHierarchy());
  // activeSelf is the object's own switch and stays on; activeInHierarchy also needs every parent
  // to be active.
  EXPECT_TRUE(child->activeSelf());

  journal.clear();
  root->SetActive(true);
  // Waking follows the hierarchy from the parent down, although the child's recorder was added
  // first. Start, checked further down, follows the order of adding instead, so the child comes
  // first there.
  EXPECT_EQ(journal, (Calls{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable"}));
  journal.clear();
  root->SetActive(false);
  EXPECT_EQ(journal, (Calls{"root.OnDisable", "child.OnDisable"}));
  journal.clear();
  scene.Frame(0.02f);
  EXPECT_TRUE(journal.empty());  // no Start and no Update while inactive
  root->SetActive(true);
  scene.Frame(0.02f);
  EXPECT_EQ(Only(".Start"), (Calls{"child.Start", "root.Start"}));
  EXPECT_EQ(Only(".Awake").size(), 0u);  // Awake only once in a life
}

TEST_F(SceneLifecycle, DisabledComponentWakesButDoesNotStartUntilEnabled) {
  auto* go = scene.CreateGameObject("A");
  // Adding to an inactive object holds Awake back, which leaves time to disable the component
  // before it wakes.
  go->SetActive(false);
  auto* r = AddRecorder(go, "a");
  r->SetEnabled(false);
  go->SetActive(true);
  scene.Frame(0.02f);
  // Awake depends on the object being active and not on the component being enabled; OnEnable and
  // Start need both.
  EXPECT_EQ(journal, (Calls{"a.Added", "a.Awake"}));
  EXPECT_FALSE(r->isActiveAndEnabled());
  r->SetEnabled(true);
  scene.Frame(0.02f);
  EXPECT_EQ(Only(".Start").size(), 1u);
  EXPECT_EQ(Only(".OnEnable").size(), 1u);
  EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST_F(SceneLifecycle, ReparentingUnderAnInactiveParentDisables) {
  auto* off = scene.CreateGameObject("Off");
  off->SetActive(false);
  auto* go = scene.CreateGameObject("A");
  AddRecorder(go, "a");
  journal.clear();
  go->transform()->SetParent(off->transform());
  EXPECT_EQ(journal, (Calls{"a.OnDisable"}));
  go->transform()->SetParent(nullptr);
  // Moving back to the root makes the object active again. That repeats OnEnable but not Awake.
  EXPECT_EQ(journal, (Calls{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(SceneLifecycle, DestructionIsDeferredToTheEndOfTheFrame) {
  auto* parent = scene.CreateGameObject("P");
  auto* child = scene.CreateGameObject("C", parent->transform());
  AddRecorder(parent, "p");
  AddRecorder(child, "c");
  // These references read as empty once their object is gone, so they can be tested after the
  // frame, when a raw pointer would dangle.
  Ref<GameObject> parentRef(parent), childRef(child);
  Ref<Recorder> recRef(child->GetComponent<Recorder>());
  scene.Frame(0.02f);
  journal.clear();

  bool sawAliveInFrame = false;
  auto* killer = scene.CreateGameObject("Killer");
  auto* k = AddRecorder(killer, "k");
  k->onUpdate = [&](Recorder*) {
    if (!parentRef) return;
    Destroy(parentRef.get());
    // Between Destroy and the end of the frame the object is marked as destroyed but still exists,
    // so the reference still leads to it.
    sawAliveInFrame = bool(parentRef) && parentRef->IsDestroyed();
  };
  scene.Frame(0.02f);
  EXPECT_TRUE(sawAliveInFrame);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  auto disables = Only(".OnDisable");
  auto destroys = Only(".OnDestroy");
  EXPECT_EQ(disables, (Calls{"p.OnDisable", "c.OnDisable"}));
  EXPECT_EQ(destroys, (Calls{"p.OnDestroy", "c.OnDestroy"}));
  // Killed during the Update list: the victims still had their LateUpdate skipped.
  EXPECT_TRUE(std::find(journal.begin(), journal.end(), "p.LateUpdate") == journal.end());
  // Only Killer remains as a root.
  EXPECT_EQ(scene.RootObjects().size(), 1u);
}

TEST_F(SceneLifecycle, DestroyingAComponentLeavesItsObject) {
  auto* go = scene.CreateGameObject("A");
  auto* r = AddRecorder(go, "a");
  Destroy(r);
  // The component can still be found until the frame ends, but the mark already keeps it out of
  // that frame's Update.
  EXPECT_EQ(go->GetComponent<Recorder>(), r);
  scene.Frame(0.02f);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(Only(".OnDestroy"), (Calls{"a.OnDestroy"}));
  EXPECT_EQ(Only(".Update").size(), 0u);
}

TEST_F(SceneLifecycle, ObjectCreatedDuringStartIsStartedInTheSameFrame) {
  auto* go = scene.CreateGameObject("A");
  auto* r = AddRecorder(go, "a");
  // Created while the Start calls are being made, b is still picked up by them and so takes part
  // in the same frame's Update. An object made during Update has to wait for the next frame.
  r->onStart = [&](Recorder*) { AddRecorder(scene.CreateGameObject("B"), "b"); };
  scene.Frame(0.02f);
  auto starts = Only(".Start");
  EXPECT_EQ(starts, (Calls{"a.Start", "b.Start"}));
  EXPECT_EQ(Only(".Update"), (Calls{"a.Update", "b.Update"}));
}

TEST_F(SceneLifecycle, PauseReachesOnlyRunningComponents) {
  auto* on = scene.CreateGameObject("On");
  auto* off = scene.CreateGameObject("Off");
  AddRecorder(on, "on");
  AddRecorder(off, "off");
  off->SetActive(false);
  journal.clear();
  scene.SendApplicationPause(true);
  scene.SendApplicationPause(false);
  EXPECT_EQ(journal, (Calls{"on.Pause", "on.Resume"}));
}

TEST_F(SceneLifecycle, HierarchySearchIsDepthFirstAndSkipsInactiveDescendants) {
  auto* root = scene.CreateGameObject("root");
  auto* a = scene.CreateGameObject("a", root->transform());
  auto* a1 = scene.CreateGameObject("a1", a->transform());
  auto* b = scene.CreateGameObject("b", root->transform());
  for (auto* go : {root, a, a1, b}) AddRecorder(go, go->name);
  auto names = [](const std::vector<Recorder*>& rs) {
    Calls out;
    for (auto* r : rs) out.push_back(r->tagName);
    return out;
  };
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>()), (Calls{"root", "a", "a1", "b"}));
  a->SetActive(false);
  // Switching off a hides a1 as well, although a1's own switch is still on. Passing true includes
  // inactive objects.
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>()), (Calls{"root", "b"}));
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>(true)), (Calls{"root", "a", "a1", "b"}));
  root->SetActive(false);
  // The object itself is always searched.
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>()), (Calls{"root"}));
  // The upward search begins with the object itself, so a1 finds its own recorder and not the one
  // on a.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>()->tagName, "a1");
  EXPECT_EQ(scene.Find("root"), nullptr);  // Find sees active objects only
}

TEST_F(SceneLifecycle, InstanceIdsAreUniqueAndNeverReused) {
  auto* a = scene.CreateGameObject("A");
  int idA = a->GetInstanceID();
  // Removes the object at once instead of at the end of a frame, so an id given out again would
  // show up in the very next object.
  DestroyImmediate(a);
  auto* b = scene.CreateGameObject("B");
  EXPECT_NE(b->GetInstanceID(), idA);
  // An object and its transform carry separate ids.
  EXPECT_NE(b->GetInstanceID(), b->transform()->GetInstanceID());
}

}  // namespace
