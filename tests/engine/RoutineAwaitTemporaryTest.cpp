// Awaiting a temporary WaitUntil whose condition owns state (a lambda holding a shared_ptr):
// with g++ 12 the temporary's condition is destroyed twice, which frees the captured state
// early and crashes or corrupts memory. A named awaitable is fine; the disabled case is what
// breaks.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace {

struct Host : Engine::Component {};

Engine::Routine NamedWait(std::weak_ptr<int>* seen, bool* done) {
  auto counter = std::make_shared<int>(0);
  *seen = counter;
  Engine::WaitUntil wait{[counter] { return ++*counter >= 3; }};
  co_await wait;
  *done = true;
}

Engine::Routine TemporaryWait(std::weak_ptr<int>* seen, bool* done) {
  auto counter = std::make_shared<int>(0);
  *seen = counter;
  co_await Engine::WaitUntil{[counter] { return ++*counter >= 3; }};
  *done = true;
}

void RunToEnd(Engine::Routine (*routine)(std::weak_ptr<int>*, bool*)) {
  Engine::Time::Reset();
  Engine::Scene scene;
  auto* host = scene.CreateGameObject("Host")->AddComponent<Host>();
  std::weak_ptr<int> seen;
  bool done = false;
  host->StartCoroutine(routine(&seen, &done));
  for (int i = 0; i < 5; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(done);
  EXPECT_TRUE(seen.expired());  // the routine's frame and the stored condition released it once
}

TEST(RoutineAwait, NamedConditionOwningStateIsReleasedOnce) { RunToEnd(&NamedWait); }

TEST(RoutineAwait, DISABLED_TemporaryConditionOwningStateIsReleasedOnce) { RunToEnd(&TemporaryWait); }

}  // namespace
