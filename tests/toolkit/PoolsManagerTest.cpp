/*
 * Exercises the pool manager, and the spawners and delayed destruction that rely on it, in a live
 * scene. Copies are taken through a static call that uses the current manager, or makes a plain
 * copy when there is none; a release parks a pooled copy inactive under the container and destroys
 * an unpooled one. Probe components write their calls to one journal, so tests can compare the
 * order of notifications. Destruction waits for the frame while playing, so tests step the scene
 * before they check that something is gone. Templates live in a store outside the scene and have
 * to be destroyed separately.
 */
#include "toolkit/pooling/PoolsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/pooling/DelayedDestroy.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PooledObjectListener.h"
#include "toolkit/pooling/TemplateSpawner.h"

using namespace Engine;
using Kesto::Toolkit::DelayedDestroy;
using Kesto::Toolkit::PooledObjectListener;
using Kesto::Toolkit::TemplateSpawner;
using Kesto::Toolkit::Pooling::PooledObject;
using Kesto::Toolkit::Pooling::PoolsManager;

namespace {

// Kept at file scope because the probes on copies are made by copying a template and have no link
// to the fixture.
std::vector<std::string> journal;

// Writes "<label>.<call>" for the pool notifications and for its creation call.
class PoolProbe : public Component, public PooledObjectListener {
public:
  // A copy carries its template's label, so journal entries written by copies can be told apart by
  // the template component they came from.
  std::string label;
  void Fields(Archive& ar) override { ar("label", label); }
  void OnRelease() override { journal.push_back(label + ".OnRelease"); }
  void OnReset() override { journal.push_back(label + ".OnReset"); }

protected:
  void Awake() override { journal.push_back(label + ".Awake"); }
};
VERMELO_COMPONENT(PoolProbe, "PoolsTestProbe");

// The pool may hand back the very object that was just released, so an unchanged instance pointer
// does not show whether a spawn happened. The count of OnSpawned calls does.
class CountingSpawner : public TemplateSpawner {
public:
  int spawned = 0;
  void OnSpawned() override { ++spawned; }
};
VERMELO_COMPONENT(CountingSpawner, "PoolsTestCountingSpawner");

// Runs routines handed to it.
class Runner : public Component {};
VERMELO_COMPONENT(Runner, "PoolsTestRunner");

// The label is set after AddComponent returns, so an Awake that ran during that call would be
// journalled with an empty label.
PoolProbe* AddProbe(GameObject* go, const std::string& label) {
  auto* p = go->AddComponent<PoolProbe>();
  p->label = label;
  return p;
}

class PoolsManagerTest : public ::testing::Test {
protected:
  // The clock, the play flag and the journal are global and would otherwise carry over from the
  // test before.
  void SetUp() override {
    Time::Reset();
    Application::SetPlaying(true);
    journal.clear();
  }
  // A failed ASSERT can leave a test while play mode is off, so the flag is put back here as well.
  // The scene is a fixture member and still exists at this point. Only template roots are listed;
  // their children go with them.
  void TearDown() override {
    Application::SetPlaying(true);
    for (GameObject* t : templates) Resources::TemplateStore().DestroyImmediate(t);
  }

  // The manager wakes only once its preload list is set, like one loaded from scene data.
  PoolsManager* MakeManager(std::vector<PoolsManager::PreloadTemplate> preload = {},
                            const std::string& name = "Pools") {
    GameObject* go = scene.CreateGameObject(name);
    go->SetActive(false);
    auto* m = go->AddComponent<PoolsManager>();
    // The fixture's container field follows the manager made last, so in a test with two managers
    // it belongs to the second.
    container = scene.CreateGameObject(name + "Container", go->transform())->transform();
    m->poolsContainer = container;
    m->preloadTemplates = std::move(preload);
    go->SetActive(true);
    return m;
  }

  // Without the PooledObject marker a copy belongs to no pool and is destroyed on release instead
  // of being parked.
  GameObject* MakeTemplate(const std::string& name, bool pooled = true) {
    GameObject* t = Resources::TemplateStore().CreateGameObject(name);
    if (pooled) t->AddComponent<PooledObject>();
    templates.push_back(t);
    return t;
  }

  // Takes a copy at the origin, inactive unless asked otherwise. An all-zero quaternion is not a
  // rotation; the first test checks that the copy ends up with the identity instead.
  static PooledObject* Take(PooledObject* templ, Transform* parent = nullptr, bool active = false) {
    return PoolsManager::InstantiateTemplate(templ, parent, Vector3(0, 0, 0),
                                             Quaternion(0, 0, 0, 0), active);
  }

  Scene scene;
  Transform* container = nullptr;
  std::vector<GameObject*> templates;
};

TEST_F(PoolsManagerTest, CopiesAreNamedBySuffixAndFreeOnesAreReusedOldestFirst) {
  PoolsManager* m = MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  Transform* level = scene.CreateGameObject("Level")->transform();

  PooledObject* a = Take(ball, level);
  PooledObject* b = Take(ball, level);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->gameObject()->name, "Ball_0");
  EXPECT_EQ(b->gameObject()->name, "Ball_1");
  // A pool is keyed by the instance ID of the template's game object, not by that of its
  // PooledObject component. The spawner test looks its pool up directly by the same ID.
  EXPECT_EQ(a->PoolId(), ball->gameObject()->GetInstanceID());
  EXPECT_TRUE(a->Used());
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), level);
  EXPECT_EQ(a->transform()->localRotation, IdentityRotation());  // the all-zero rotation
  // The template itself stays outside every pool.
  EXPECT_EQ(ball->PoolId(), -1);
  EXPECT_TRUE(ball->Used());

  PoolsManager::ReleaseObject(a->gameObject());
  PoolsManager::ReleaseObject(b->gameObject());
  EXPECT_FALSE(a->Used());
  // Release moves the copy out of the level and under the container, so destroying the level later
  // would not take it along.
  EXPECT_EQ(a->transform()->parent(), container);
  auto* pool = m->GetPoolId(m->GetTemplatePoolId(ball));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->freeObjects.size(), 2u);
  EXPECT_TRUE(pool->usedObjets.empty());

  // Same frame: the two free copies in release order, then a fresh one.
  EXPECT_EQ(Take(ball, level), a);
  EXPECT_EQ(Take(ball, level), b);
  PooledObject* c = Take(ball, level);
  EXPECT_EQ(c->gameObject()->name, "Ball_2");
  // Counts the copies created, not the requests: five takes needed three copies, because two of
  // them were served from the free list.
  EXPECT_EQ(pool->totalObjectsCount, 3);
  EXPECT_EQ(pool->usedObjets.size(), 3u);
  EXPECT_TRUE(pool->freeObjects.empty());
  EXPECT_EQ(a->transform()->parent(), level);
  EXPECT_TRUE(a->Used());
}

TEST_F(PoolsManagerTest, TakenCopyGetsPoseAndActiveStateAndTemplateFlagIsRestored) {
  MakeManager();
  struct Case {
    bool templateActive, startActive;
  };
  for (Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "template " << c.templateActive << " start " << c.startActive);
    journal.clear();
    // Each round makes a new template and with it a new pool, so a copy released in an earlier
    // round cannot be handed out here.
    GameObject* t = MakeTemplate("Fx");
    AddProbe(t, "fx");
    t->SetActive(c.templateActive);
    Vector3 pos(1, 2, 3);
    Quaternion rot = EulerToQuaternion(Vector3(0, 90, 0));
    PooledObject* copy = PoolsManager::InstantiateTemplate(t->GetComponent<PooledObject>(), nullptr,
                                                           pos, rot, c.startActive);
    ASSERT_NE(copy, nullptr);
    // The template's flag has to come out unchanged even where it differs from the state asked
    // for, or later copies and other users of the template would see the wrong state.
    EXPECT_EQ(t->activeSelf(), c.templateActive);
    EXPECT_EQ(copy->gameObject()->activeSelf(), c.startActive);
    EXPECT_EQ(copy->transform()->localPosition, pos);
    EXPECT_EQ(copy->transform()->localRotation, rot);
    // Creation calls run only on a copy born active.
    int awakes = 0;
    for (auto& e : journal) awakes += e == "fx.Awake";
    EXPECT_EQ(awakes, c.startActive ? 1 : 0);

    // Reuse applies the new pose and state too.
    PoolsManager::ReleaseObject(copy->gameObject());
    // Asks for the opposite state from the first take, so a reused copy that merely kept its old
    // state or pose would fail.
    PooledObject* again = PoolsManager::InstantiateTemplate(
        t->GetComponent<PooledObject>(), nullptr, Vector3(0, 0, 5), Quaternion(0, 0, 0, 0), !c.startActive);
    EXPECT_EQ(again, copy);
    EXPECT_EQ(again->gameObject()->activeSelf(), !c.startActive);
    EXPECT_EQ(again->transform()->localPosition, Vector3(0, 0, 5));
    EXPECT_EQ(again->transform()->localRotation, IdentityRotation());
  }
}

TEST_F(PoolsManagerTest, BadReleasesWarnAndChangeNothing) {
  PoolsManager* m = MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* a = Take(ball);
  auto* pool = m->GetPoolId(m->GetTemplatePoolId(ball));

  LogCapture cap;
  PoolsManager::ReleaseObject(a->gameObject());
  PoolsManager::ReleaseObject(a->gameObject());
  // The first release is valid. The second static call and this member call both meet a copy that
  // is already free, which makes two warnings.
  m->ReleaseObject(a);
  EXPECT_EQ(cap.Count("Releasing a non used object"), 2);
  EXPECT_EQ(pool->freeObjects.size(), 1u);
  // Had a bad release queued the copy again, both takes would return the same object. The order in
  // which the two arguments are evaluated does not matter.
  EXPECT_NE(Take(ball), Take(ball));  // not handed out twice

  // A copy that claims a pool nobody has.
  GameObject* stray = scene.CreateGameObject("Stray");
  auto* p = stray->AddComponent<PooledObject>();
  // Marks the stray as used under an ID that no template has, so the release gets past the check
  // for unused objects and fails at the pool lookup.
  p->AddToPool(-12345);
  cap.Clear();
  m->ReleaseObject(p);
  EXPECT_TRUE(cap.Contains("Releasing used object but no pool found", LogLevel::Warning));
  // The failed release must not half apply: the object stays active, used and where it was in the
  // hierarchy.
  EXPECT_TRUE(stray->activeSelf());
  EXPECT_TRUE(p->Used());
  EXPECT_EQ(stray->transform()->parent(), nullptr);
  // Withdraws the claim, so that the stray no longer counts as pooled when the scene is torn down.
  p->RemoveFromPool();
}

TEST_F(PoolsManagerTest, ListenersOfInactiveDescendantsAreNotCalled) {
  MakeManager();
  GameObject* t = MakeTemplate("Ball");
  AddProbe(t, "root");
  AddProbe(Resources::TemplateStore().CreateGameObject("Trail", t->transform()), "child");
  PooledObject* templ = t->GetComponent<PooledObject>();

  // Taken out inactive, as every game caller does.
  PooledObject* copy = Take(templ);
  // The root hears the reset although it is inactive itself; the child does not, because it sits
  // below an inactive object.
  EXPECT_EQ(journal, (std::vector<std::string>{"root.OnReset"}));
  copy->gameObject()->SetActive(true);
  journal.clear();
  // Released: switched off first, so only the root hears it.
  PoolsManager::ReleaseObject(copy->gameObject());
  EXPECT_EQ(journal, (std::vector<std::string>{"root.OnRelease"}));
  journal.clear();
  // Taken out active: the whole tree is reset, parents first.
  Take(templ, nullptr, true);
  EXPECT_EQ(journal, (std::vector<std::string>{"root.OnReset", "child.OnReset"}));
}

TEST_F(PoolsManagerTest, PreloadMakesFreeCopiesAheadOfPlay) {
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* gem = MakeTemplate("Gem")->GetComponent<PooledObject>();
  PooledObject* fx = MakeTemplate("Fx")->GetComponent<PooledObject>();
  LogCapture cap;
  // One ordinary entry, one without a template, one with a count of zero and one with a negative
  // count. The empty entry is warned about and skipped without stopping those after it.
  PoolsManager* m = MakeManager({{ball, 3}, {nullptr, 2}, {gem, 0}, {fx, -1}});
  EXPECT_TRUE(cap.Contains("A preload template of the PoolsManager is empty", LogLevel::Warning));

  auto* pool = m->GetPoolId(m->GetTemplatePoolId(ball));
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->totalObjectsCount, 3);
  ASSERT_EQ(pool->freeObjects.size(), 3u);
  ASSERT_EQ(container->childCount(), 3);
  // Preloaded copies sit under the container in creation order, so the suffix matches the child
  // index.
  for (int i = 0; i < 3; ++i) {
    GameObject* go = container->GetChild(i)->gameObject();
    EXPECT_EQ(go->name, "Ball_" + std::to_string(i));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_FALSE(go->GetComponent<PooledObject>()->Used());
  }
  // The empty counts still register their pools.
  EXPECT_EQ(m->GetPoolId(m->GetTemplatePoolId(gem))->totalObjectsCount, 0);
  EXPECT_NE(m->GetPoolId(m->GetTemplatePoolId(fx)), nullptr);
  // The oldest preloaded copy is handed out. Creating a new one would have given Ball_3.
  EXPECT_EQ(Take(ball)->gameObject()->name, "Ball_0");
}

TEST_F(PoolsManagerTest, ClearDestroysCopiesQuietlyAndRestartsNames) {
  PoolsManager* m = MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  // Held as Ref because it turns false once its object is destroyed; a raw pointer could not be
  // tested after Clear.
  Ref<PooledObject> handedOut = Take(ball, nullptr, true);
  Ref<PooledObject> free = Take(ball, nullptr, true);
  // Leaves one copy in use and one free, so Clear has to deal with both kinds.
  PoolsManager::ReleaseObject(free->gameObject());

  LogCapture cap;
  m->Clear();
  // Lets the deferred destruction finish before the references are checked.
  scene.Frame(0.02f);
  EXPECT_FALSE(handedOut);
  EXPECT_FALSE(free);
  EXPECT_FALSE(cap.Contains("destroyed whereas not ready"));
  auto* pool = m->GetPoolId(m->GetTemplatePoolId(ball));
  ASSERT_NE(pool, nullptr);  // the pool stays registered
  // The count is back at zero, and the name suffix restarts with it: the next copy is Ball_0, not
  // Ball_2.
  EXPECT_EQ(pool->totalObjectsCount, 0);
  EXPECT_EQ(Take(ball)->gameObject()->name, "Ball_0");
}

TEST_F(PoolsManagerTest, DestroyingAPooledCopyDirectlyWarns) {
  MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* copy = Take(ball, nullptr, true);
  LogCapture cap;
  // Goes round the manager on purpose. The copy is still in use by its pool, which is what the
  // warning reports.
  Destroy(copy->gameObject());
  scene.Frame(0.02f);
  EXPECT_TRUE(cap.Contains("Pooled object Ball_0destroyed whereas not ready. You should not destroy a "
                           "pooled , but use the PoolsManager",
                           LogLevel::Warning));
  // The dead copy is never handed out again.
  EXPECT_EQ(Take(ball)->gameObject()->name, "Ball_1");
}

TEST_F(PoolsManagerTest, ReleasedFreeCopyDestroyedBehindThePoolsBackIsSkipped) {
  MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* a = Take(ball);
  PooledObject* b = Take(ball);
  PoolsManager::ReleaseObject(a->gameObject());
  PoolsManager::ReleaseObject(b->gameObject());
  Destroy(a->gameObject());
  // The first copy was released first and would normally be next, but it is already marked for
  // destruction, so the pool passes over it and returns the second.
  EXPECT_EQ(Take(ball), b);  // same frame: a is still there but on its way out
  scene.Frame(0.02f);
  // Two copies have been created so far; one is gone and the other is in use, so a third is made
  // and gets suffix 2.
  EXPECT_EQ(Take(ball)->gameObject()->name, "Ball_2");
}

TEST_F(PoolsManagerTest, UnpooledCopiesAreDestroyedOnRelease) {
  // There are three reasons for a copy to stay outside the pools: its template has no marker,
  // there is no manager, or the application is not playing. In each case the release has to
  // destroy the copy.
  struct Case {
    const char* what;
    bool pooledTemplate, withManager, playing;
  };
  for (Case c : {Case{"plain template", false, true, true},
                 Case{"pooled template, no manager", true, false, true},
                 Case{"outside play mode", true, true, false}}) {
    SCOPED_TRACE(c.what);
    Scene local;  // a fresh world per case, so the manager's presence is the case's own
    GameObject* t = MakeTemplate("Rock", c.pooledTemplate);
    AddProbe(t, "first");
    // With two probes of the same type on one object, returning the first match on the copy would
    // be wrong. The label tells the two apart.
    PoolProbe* second = AddProbe(t, "second");
    if (c.withManager) {
      GameObject* go = local.CreateGameObject("Pools");
      go->AddComponent<PoolsManager>();
    }
    // Switched only after the manager was added, so in the last case it is the play flag and not a
    // missing manager that keeps the copy unpooled.
    Application::SetPlaying(c.playing);
    LogCapture cap;
    PoolProbe* copy = PoolsManager::InstantiateTemplate(second, nullptr, Vector3(4, 0, 0),
                                                        Quaternion(0, 0, 0, 0), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label, "second");  // the component standing where the template's stood
    EXPECT_EQ(copy->transform()->localPosition, Vector3(4, 0, 0));
    EXPECT_TRUE(copy->gameObject()->activeSelf());
    // The warning belongs to the second case alone: a plain template needs no manager, and outside
    // play mode one is present.
    EXPECT_EQ(cap.Contains("Trying to instantiate a pooled object whereas ther is no PoolsManager in the scene",
                           LogLevel::Warning),
              c.pooledTemplate && !c.withManager);
    // A copy of a pooled template still carries the marker, so the pool ID of -1 is what shows
    // that no pool owns it. The plain template's copy has no marker and skips this check.
    if (auto* p = copy->GetComponent<PooledObject>()) {
      EXPECT_EQ(p->PoolId(), -1);
    }

    Ref<GameObject> go = copy->gameObject();
    PoolsManager::ReleaseObject(go.get());
    // Deferred in play, at once outside it.
    EXPECT_EQ(bool(go), c.playing);
    local.Frame(0.02f);
    EXPECT_FALSE(go);
    Application::SetPlaying(true);
  }
}

TEST_F(PoolsManagerTest, ReleasePooledObjectFallsBackToDestroying) {
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  LogCapture cap;
  // Carries the marker but belongs to no pool, and the manager made afterwards does not adopt it.
  // That is why its release destroys it while the other copy is parked.
  Ref<PooledObject> orphan = Take(ball);  // no manager yet: a plain copy
  EXPECT_TRUE(cap.Contains("Trying to instantiate a pooled object", LogLevel::Warning));
  PoolsManager* m = MakeManager();
  PooledObject* pooled = Take(ball);
  PoolsManager::ReleasePooledObject(orphan.get());
  PoolsManager::ReleasePooledObject(pooled);
  EXPECT_EQ(m->GetPoolId(m->GetTemplatePoolId(ball))->freeObjects.size(), 1u);
  scene.Frame(0.02f);
  EXPECT_FALSE(orphan);
  EXPECT_FALSE(pooled->Used());
}

TEST_F(PoolsManagerTest, ReleaseAllPooledChildrenGivesBackEveryHandedOutCopyBelow) {
  PoolsManager* m = MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  GameObject* level = scene.CreateGameObject("Level");
  GameObject* hidden = scene.CreateGameObject("Hidden", level->transform());
  // The search for copies has to reach into inactive branches too; otherwise the copy placed here
  // would stay in use.
  hidden->SetActive(false);
  PooledObject* a = Take(ball, level->transform(), true);
  PooledObject* b = Take(ball, hidden->transform(), false);
  // Sits inside another pooled copy. It has to be released in its own right and end up directly
  // under the container, not travel there as a child of the other copy.
  PooledObject* nested = Take(ball, a->transform(), false);
  // A scene object that merely carries the marker is destroyed.
  Ref<GameObject> plain = scene.CreateGameObject("Plain", hidden->transform());
  plain->AddComponent<PooledObject>();
  // Taken without a parent, so it lies outside the level and has to stay in use.
  PooledObject* elsewhere = Take(ball);

  LogCapture cap;
  PoolsManager::ReleaseAllPooledChildren(level->transform());
  // A copy reached both directly and through its pooled parent would be released twice and warn
  // here.
  EXPECT_FALSE(cap.Contains("Releasing a non used object"));
  for (PooledObject* p : {a, b, nested}) {
    EXPECT_FALSE(p->Used());
    EXPECT_EQ(p->transform()->parent(), container);
  }
  EXPECT_TRUE(elsewhere->Used());
  EXPECT_EQ(m->GetPoolId(m->GetTemplatePoolId(ball))->freeObjects.size(), 3u);
  scene.Frame(0.02f);
  EXPECT_FALSE(plain);
  EXPECT_EQ(level->transform()->childCount(), 1);  // only Hidden is left
}

TEST_F(PoolsManagerTest, DelayReleaseObjectWaitsGameTimeThenReleasesAndEndsAFrameLater) {
  MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* copy = Take(ball, nullptr, true);
  auto* runner = scene.CreateGameObject("Runner")->AddComponent<Runner>();
  Time::SetTimeScale(0.5f);
  runner->StartCoroutine(PoolsManager::DelayReleaseObject(copy->gameObject(), 0.25f));
  // 0.2 s of real time per frame is 0.1 s of game time.
  scene.Frame(0.2f);
  scene.Frame(0.2f);
  EXPECT_TRUE(copy->Used());
  // Game time is 0.1 s after one frame and 0.2 s after two, still short of 0.25. This third frame
  // reaches 0.3 and triggers the release.
  scene.Frame(0.2f);
  EXPECT_FALSE(copy->Used());
  // The copy is already back in its pool, but the routine lasts one more frame before it ends.
  EXPECT_EQ(scene.RunningRoutineCount(), 1u);
  scene.Frame(0.2f);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

TEST_F(PoolsManagerTest, DelayReleaseOfAnObjectGoneMeanwhileDoesNothing) {
  GameObject* victim = scene.CreateGameObject("Victim");
  auto* runner = scene.CreateGameObject("Runner")->AddComponent<Runner>();
  runner->StartCoroutine(PoolsManager::DelayReleaseObject(victim, 0.05f));
  // The object disappears while the routine is still waiting. The four frames below add up to 0.08
  // s, past the 0.05 s delay, so the routine does wake and has to cope with the missing object
  // silently.
  DestroyImmediate(victim);
  LogCapture cap;
  for (int i = 0; i < 4; ++i) scene.Frame(0.02f);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
  EXPECT_TRUE(cap.Entries().empty());
}

TEST_F(PoolsManagerTest, DelayedDestroyGivesItsObjectBackAfterItsDelay) {
  struct Case {
    float delay;
    bool unscaled;
    float timeScale;
    int framesAlive;  // frames of 0.1 s it survives
  };
  // With a delay of 0.22 and frames of 0.1 s, the object survives 0.1 and 0.2 and goes at 0.3, so
  // two frames. At half speed a frame adds 0.05, so it survives four and goes at 0.25. Unscaled
  // time ignores the half speed and gives two again. At scale zero the delay never runs out, and
  // 1000 just means longer than the loop.
  for (Case c : {Case{0, false, 1, 0}, Case{0.22f, false, 1, 2}, Case{0.22f, false, 0.5f, 4},
                 Case{0.22f, true, 0.5f, 2}, Case{0.22f, false, 0, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.delay << " unscaled " << c.unscaled << " scale " << c.timeScale);
    Scene local;
    Time::Reset();
    Time::SetTimeScale(c.timeScale);
    GameObject* go = local.CreateGameObject("Fx");
    auto* d = go->AddComponent<DelayedDestroy>();
    d->delay = c.delay;
    d->unscaledTime = c.unscaled;
    Ref<GameObject> alive = go;
    int frames = 0;
    for (; frames < 20 && alive; ++frames) local.Frame(0.1f);
    // The loop also counts the frame in which the object vanished, hence the minus one: three
    // frames run for a survival of two. An object that never goes stops the loop at 20, which
    // gives 19.
    EXPECT_EQ(frames - 1, c.framesAlive > 20 ? 19 : c.framesAlive);
    if (c.framesAlive > 20) {
      EXPECT_TRUE(alive);
    }
  }
}

TEST_F(PoolsManagerTest, DelayedDestroyOnAPooledCopyRestartsItsDelayOnReuse) {
  MakeManager();
  GameObject* t = MakeTemplate("Splash");
  // A delay of 0.15 s outlasts the first frame of 0.1 s and ends in the second, at 0.2 s.
  t->AddComponent<DelayedDestroy>()->delay = 0.15f;
  PooledObject* templ = t->GetComponent<PooledObject>();
  PooledObject* copy = Take(templ, nullptr, true);
  scene.Frame(0.1f);
  EXPECT_TRUE(copy->Used());
  scene.Frame(0.1f);
  EXPECT_FALSE(copy->Used());
  EXPECT_FALSE(copy->gameObject()->activeSelf());

  // Reused, it gets its whole delay again rather than the spent one.
  EXPECT_EQ(Take(templ, nullptr, true), copy);
  // Had the 0.2 s already spent been kept, this first frame would release the copy at once.
  scene.Frame(0.1f);
  EXPECT_TRUE(copy->Used());
  scene.Frame(0.1f);
  EXPECT_FALSE(copy->Used());
}

TEST_F(PoolsManagerTest, SecondManagerIsNotTheInstanceButPreloadsItsOwnCopies) {
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PoolsManager* first = MakeManager({}, "Pools");
  LogCapture cap;
  PoolsManager* second = MakeManager({{ball, 2}}, "MorePools");
  EXPECT_TRUE(cap.Contains("There is more than one instance of type PoolsManager", LogLevel::Warning));
  // The later manager gets a warning but does not take over. It keeps pools of its own, which the
  // static calls do not reach.
  EXPECT_EQ(PoolsManager::Instance(), first);
  EXPECT_EQ(second->GetPoolId(second->GetTemplatePoolId(ball))->freeObjects.size(), 2u);
  // Requests go to the instance, which has none free.
  EXPECT_EQ(Take(ball)->gameObject()->name, "Ball_0");
  EXPECT_EQ(first->GetPoolId(first->GetTemplatePoolId(ball))->totalObjectsCount, 1);
}

TEST_F(PoolsManagerTest, SaveCurrentToPreloadingKeepsEachPoolsPeakCount) {
  PoolsManager* m = MakeManager();
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  PooledObject* gem = MakeTemplate("Gem")->GetComponent<PooledObject>();
  PooledObject* a = Take(ball);
  Take(ball);
  PoolsManager::ReleaseObject(a->gameObject());
  Take(ball);  // reused: the peak stays 2
  Take(gem);
  // An old entry with an unlikely count, to show that saving replaces the list and does not merge
  // into it or keep the larger number.
  m->preloadTemplates = {{ball, 99}};
  m->SaveCurrentToPreloading();
  ASSERT_EQ(m->preloadTemplates.size(), 2u);
  // The saved entries follow the order in which the pools were first used, ball before gem.
  EXPECT_EQ(m->preloadTemplates[0].template_.get(), ball);
  EXPECT_EQ(m->preloadTemplates[0].preloadCount, 2);
  EXPECT_EQ(m->preloadTemplates[1].template_.get(), gem);
  EXPECT_EQ(m->preloadTemplates[1].preloadCount, 1);
}

TEST_F(PoolsManagerTest, ManagerFieldsAreReadFromSceneData) {
  PooledObject* ball = MakeTemplate("Ball")->GetComponent<PooledObject>();
  GameObject* go = scene.CreateGameObject("Pools");
  Transform* box = scene.CreateGameObject("Box")->transform();
  // The manager has to stay inactive until its fields are read, because it preloads when it wakes
  // and would otherwise find an empty list.
  go->SetActive(false);
  auto* m = go->AddComponent<PoolsManager>();
  // References to objects are written as a "live" entry holding the instance ID of an object that
  // exists in memory, for the container and the template alike.
  Json j = {{"poolsContainer", {{"live", box->GetInstanceID()}}},
            {"preloadTemplates", Json::array({{{"template", {{"live", ball->gameObject()->GetInstanceID()}}},
                                               {"preloadCount", 2}}})}};
  ArchiveContext ctx;
  Archive ar(j, true, &ctx);
  m->Fields(ar);
  go->SetActive(true);
  EXPECT_EQ(box->childCount(), 2);
  EXPECT_EQ(m->GetPoolId(m->GetTemplatePoolId(ball))->freeObjects.size(), 2u);
}

// ---- spawners ----

TEST_F(PoolsManagerTest, SpawnerKeepsOnePooledCopyAtItsOriginAndFollowsItsHost) {
  PoolsManager* m = MakeManager();
  GameObject* gemTemplate = MakeTemplate("Gem");
  // The offset, the scale and the inactive state are set so that the checks below can show that
  // the spawned copy takes none of them from its template.
  gemTemplate->transform()->localPosition = Vector3(5, 5, 5);
  gemTemplate->transform()->localScale = Vector3(2, 2, 2);
  gemTemplate->SetActive(false);
  // A pooled host whose root spawns a gem.
  GameObject* host = MakeTemplate("Slot");
  host->AddComponent<CountingSpawner>()->template_ = gemTemplate->transform();

  PooledObject* slot = Take(host->GetComponent<PooledObject>(), nullptr, true);
  auto* spawner = slot->GetComponent<CountingSpawner>();
  ASSERT_TRUE(spawner->instance);
  Transform* gem = spawner->instance.get();
  EXPECT_EQ(gem->parent(), slot->transform());
  EXPECT_TRUE(gem->gameObject()->activeSelf());
  EXPECT_EQ(gem->localPosition, Vector3(0, 0, 0));
  EXPECT_EQ(gem->localScale, Vector3(1, 1, 1));
  EXPECT_EQ(gem->localRotation, IdentityRotation());
  EXPECT_EQ(slot->transform()->childCount(), 1);
  auto* gemPool = m->GetPoolId(gemTemplate->GetInstanceID());

  // Release of the host gives the gem back too.
  PoolsManager::ReleaseObject(slot->gameObject());
  // The spawner drops its reference along with the release. Keeping it would leave it pointing at
  // a gem that the pool may hand to someone else.
  EXPECT_FALSE(spawner->instance);
  EXPECT_FALSE(gem->GetComponent<PooledObject>()->Used());
  EXPECT_EQ(gem->parent(), container);
  EXPECT_EQ(slot->transform()->childCount(), 0);

  // Reuse spawns again from the gem pool.
  int before = spawner->spawned;
  // The host is taken inactive this time, so the new spawn cannot come from activation; being
  // handed out by the pool is enough.
  EXPECT_EQ(Take(host->GetComponent<PooledObject>()), slot);
  EXPECT_EQ(spawner->spawned, before + 1);
  EXPECT_EQ(spawner->instance.get(), gem);
  // The same gem served both spawns, so the pool never had to create a second one.
  EXPECT_EQ(gemPool->totalObjectsCount, 1);
}

TEST_F(PoolsManagerTest, SpawnReplacesItsChildrenButLeavesAMovedInstanceAlone) {
  MakeManager();
  GameObject* gemTemplate = MakeTemplate("Gem");
  GameObject* rockTemplate = MakeTemplate("Rock", false);
  GameObject* go = scene.CreateGameObject("Spawner");
  // Kept inactive while the template is assigned, because the spawner spawns when it is created on
  // activation and would find nothing to copy.
  go->SetActive(false);
  auto* spawner = go->AddComponent<CountingSpawner>();
  spawner->template_ = gemTemplate->transform();
  go->SetActive(true);  // spawns at creation
  EXPECT_EQ(spawner->spawned, 1);
  Transform* first = spawner->instance.get();

  // A stray child is released along with the instance.
  Ref<GameObject> stray = scene.CreateGameObject("Stray", go->transform());
  spawner->Spawn();
  EXPECT_EQ(spawner->spawned, 2);
  EXPECT_EQ(spawner->instance.get(), first);  // the released gem came straight back
  // The stray has no pool, so it is destroyed and stays a child until the frame ends. The child
  // count is right only after this step.
  scene.Frame(0.02f);
  EXPECT_FALSE(stray);
  EXPECT_EQ(go->transform()->childCount(), 1);

  // Moved elsewhere: no longer the spawner's business.
  Transform* elsewhere = scene.CreateGameObject("Elsewhere")->transform();
  first->SetParent(elsewhere, false);
  // The previous instance now has another parent, so the spawner leaves it in use and takes a
  // further gem from the pool instead of reclaiming the old one.
  spawner->Spawn();
  EXPECT_TRUE(first->GetComponent<PooledObject>()->Used());
  EXPECT_EQ(first->parent(), elsewhere);
  EXPECT_NE(spawner->instance.get(), first);

  // An empty template spawns nothing and keeps what is there.
  spawner->template_.Reset();
  spawner->Spawn();
  EXPECT_EQ(go->transform()->childCount(), 1);

  // Plain templates are copied and destroyed.
  spawner->template_ = rockTemplate->transform();
  Transform* gem = spawner->instance.get();
  spawner->Spawn();
  // Changing the template does not change how the old instance is cleared: the gem still goes back
  // to its pool before the rock takes its place.
  EXPECT_FALSE(gem->GetComponent<PooledObject>()->Used());
  Ref<Transform> rock = spawner->instance;
  // Clears the reference at once, while the rock itself, having no pool, is destroyed with the
  // next frame.
  spawner->Clean();
  EXPECT_FALSE(spawner->instance);
  scene.Frame(0.02f);
  EXPECT_FALSE(rock);
}

TEST_F(PoolsManagerTest, RecursiveSpawnRunsTheRootAndEveryNestedSpawner) {
  MakeManager();
  GameObject* leafTemplate = MakeTemplate("Leaf");
  // Branch: a spawner that spawns leaves, under a pooled root.
  GameObject* branchTemplate = MakeTemplate("Branch");
  branchTemplate->AddComponent<CountingSpawner>()->template_ = leafTemplate->transform();

  GameObject* tree = scene.CreateGameObject("Tree");
  tree->SetActive(false);
  auto* rootSpawner = tree->AddComponent<CountingSpawner>();
  GameObject* side = scene.CreateGameObject("Side", tree->transform());
  auto* sideSpawner = side->AddComponent<CountingSpawner>();
  sideSpawner->template_ = leafTemplate->transform();
  GameObject* hidden = scene.CreateGameObject("Hidden", tree->transform());
  auto* hiddenSpawner = hidden->AddComponent<CountingSpawner>();
  hiddenSpawner->template_ = leafTemplate->transform();
  // Switched off before the tree is activated, so this spawner never wakes and its count stays at
  // zero throughout.
  hidden->SetActive(false);
  tree->SetActive(true);
  // Set only after activation, so the root spawned nothing on waking and its count reflects the
  // recursive call alone.
  rootSpawner->template_ = branchTemplate->transform();
  // This spawner already had its template when the tree was activated, so its count is recorded
  // here and the checks measure the increase.
  int side0 = sideSpawner->spawned;

  TemplateSpawner::RecursiveSpawn(tree);
  EXPECT_EQ(rootSpawner->spawned, 1);
  EXPECT_EQ(sideSpawner->spawned, side0 + 1);
  EXPECT_EQ(hiddenSpawner->spawned, 0);  // inactive: not found by the search
  // The pooled branch spawns when handed out, again when its spawner is created on activation,
  // and once more from the walk.
  auto* branch = rootSpawner->instance->GetComponent<CountingSpawner>();
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(branch->spawned, 3);
  // Each spawn clears the previous leaf first, so three spawns still leave one child.
  EXPECT_EQ(branch->transform()->childCount(), 1);

  // Called on a spawner, the walk starts at that spawner's own object. The root above it is not
  // run again.
  sideSpawner->RecursiveSpawn();
  EXPECT_EQ(sideSpawner->spawned, side0 + 2);
  EXPECT_EQ(rootSpawner->spawned, 1);
}

TEST_F(PoolsManagerTest, SpawnerTemplateIsCopiedWithItsHost) {
  MakeManager();
  GameObject* gemTemplate = MakeTemplate("Gem");
  GameObject* slotTemplate = MakeTemplate("Slot");
  // Here the spawner sits on a child of the pooled root, so the copy has to bring over a nested
  // component and its reference as well.
  GameObject* holder = Resources::TemplateStore().CreateGameObject("Holder", slotTemplate->transform());
  holder->AddComponent<CountingSpawner>()->template_ = gemTemplate->transform();

  PooledObject* slot = Take(slotTemplate->GetComponent<PooledObject>(), nullptr, true);
  auto* copied = slot->GetComponentInChildren<CountingSpawner>();
  ASSERT_NE(copied, nullptr);
  // The gem template lies outside the copied tree, so the copied reference still points to the
  // original and not to a duplicate of it.
  EXPECT_EQ(copied->template_.get(), gemTemplate->transform());
  ASSERT_TRUE(copied->instance);
  EXPECT_EQ(copied->instance->gameObject()->name, "Gem_0");
}

}  // namespace

namespace {

// Runs without the fixture, so it resets the clock and destroys its template itself.
TEST(PoolsManagerRelease, PooledCopiesInsideADestroyedObjectGoBackToTheirPools) {
  Engine::Time::Reset();
  Engine::Scene scene;
  Engine::LogCapture log;
  auto* managerGo = scene.CreateGameObject("Pools");
  managerGo->AddComponent<Kesto::Toolkit::Pooling::PoolsManager>();
  Engine::GameObject* fx = Engine::Resources::TemplateStore().CreateGameObject("Spark");
  auto* marker = fx->AddComponent<Kesto::Toolkit::Pooling::PooledObject>();
  auto* level = scene.CreateGameObject("Level");
  auto* copy = Kesto::Toolkit::Pooling::PoolsManager::InstantiateTemplate(marker, level->transform());
  copy->gameObject()->SetActive(true);
  // Turns false if the copy is destroyed, which is how the test tells parking from destruction.
  Engine::Ref<Kesto::Toolkit::Pooling::PooledObject> kept(copy);
  // The level itself has no pool and is destroyed. The copy below it has to be given back to its
  // pool first, or it would go down with its parent and log the warning about pooled objects being
  // destroyed.
  Kesto::Toolkit::Pooling::PoolsManager::ReleaseObject(level);
  scene.Frame(0.02f);
  EXPECT_TRUE(kept);  // parked, not destroyed with the level
  EXPECT_FALSE(kept->Used());
  EXPECT_FALSE(log.Contains("destroyed whereas not ready"));
  Engine::Resources::TemplateStore().DestroyImmediate(fx);
}

}  // namespace
