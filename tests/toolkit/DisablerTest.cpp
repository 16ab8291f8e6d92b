/*
 * Checks two components that switch their own object off: one by itself in its first frame, the
 * other on request, from code or through an event's stored call. Each test resets the clock, then
 * builds its own scene.
 */
#include <gtest/gtest.h>

#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/utils/DisableOnStart.h"
#include "toolkit/utils/Disabler.h"

namespace {

class Counter : public Engine::Component {
public:
  int awakes = 0, updates = 0;

protected:
  void Awake() override { ++awakes; }
  void Update() override { ++updates; }
};

TEST(DisableOnStartTest, ObjectWakesThenGoesOffAtItsFirstFrame) {
  Engine::Time::Reset();
  Engine::Scene scene;
  auto* go = scene.CreateGameObject("Hidden");
  auto* child = scene.CreateGameObject("Child", go->transform());
  auto* counter = child->AddComponent<Counter>();
  go->AddComponent<Kesto::Toolkit::DisableOnStart>();
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(counter->awakes, 1);

  scene.Frame(0.02f);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  // The child goes off with its parent before its first Update could run, so the count is still 0
  // here and reaches 1 only in the later frame.
  EXPECT_EQ(counter->updates, 0);

  // Switched on again later, it stays on: the first frame is over.
  go->SetActive(true);
  scene.Frame(0.02f);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(counter->updates, 1);
}

TEST(DisablerTest, DisableFromCodeAndFromSceneData) {
  Engine::Time::Reset();
  Engine::Scene scene;
  auto* a = scene.CreateGameObject("A")->AddComponent<Kesto::Toolkit::Disabler>();
  auto* b = scene.CreateGameObject("B")->AddComponent<Kesto::Toolkit::Disabler>();
  a->Disable();
  EXPECT_FALSE(a->gameObject()->activeSelf());

  Engine::Event<> animationEvent;
  // The stored call finds its method by the text "Disable", so renaming the method would break it
  // at run time, not at compile time.
  animationEvent.persistentCalls.push_back({Engine::Ref<Engine::Object>(b), "Disable", ""});
  animationEvent.Invoke();
  EXPECT_FALSE(b->gameObject()->activeSelf());
}

}  // namespace
