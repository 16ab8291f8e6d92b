/*
 * Starts coroutines on a component and steps the scene by hand to check when they run, wait and
 * stop. StartCoroutine runs a routine up to its first wait inside the call, and each scene.Frame
 * may then resume it. Routines report through the shared trace or through pointers to the test's
 * locals, so the test can see how far each one got. The fixture resets the clock and empties the
 * trace before every test, since both outlive a single test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

std::vector<std::string> trace;

class Host : public Component {
protected:
  void Update() override { trace.push_back("Update"); }
  void LateUpdate() override { trace.push_back("LateUpdate"); }
};

class Routines : public ::testing::Test {
protected:
  void SetUp() override {
    Time::Reset();
    trace.clear();
    go = scene.CreateGameObject("Host");
    host = go->AddComponent<Host>();
  }
  Scene scene;
  GameObject* go = nullptr;
  Host* host = nullptr;
};

Routine Steps() {
  trace.push_back("begin");
  co_await NextFrame{};
  trace.push_back("frame");
  co_await WaitForEndOfFrame{};
  trace.push_back("end");
}

TEST_F(Routines, RunsAtOnceThenAfterUpdateThenAtTheEndOfTheFrame) {
  host->StartCoroutine(Steps());
  EXPECT_EQ(trace, (std::vector<std::string>{"begin"}));
  scene.Frame(0.02f);
  EXPECT_EQ(trace, (std::vector<std::string>{"begin", "Update", "frame", "LateUpdate", "end"}));
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

// Writes the end time on the same clock the wait used, so a caller can compare it directly with
// the requested seconds.
Routine Wait(float seconds, bool real, float* doneAt) {
  if (real)
    co_await WaitForSecondsRealtime{seconds};
  else
    co_await WaitForSeconds{seconds};
  *doneAt = real ? Time::unscaledTime() : Time::time();
}

TEST_F(Routines, TimedWaitsCountTheirOwnClock) {
  Time::SetTimeScale(0.5f);
  float game = -1, real = -1;
  host->StartCoroutine(Wait(1.0f, false, &game));
  host->StartCoroutine(Wait(1.0f, true, &real));
  // At scale 0.5 each frame adds 0.02 s real but 0.01 s game, so the real wait ends after 50
  // frames and the game wait after 100.
  for (int i = 0; i < 150; ++i) scene.Frame(0.02f);  // 3 s real, 1.5 s game
  EXPECT_NEAR(real, 1.0f, 1e-4);
  EXPECT_NEAR(game, 1.0f, 1e-4);
  EXPECT_GT(Time::unscaledTime(), 1.99f);
}

TEST_F(Routines, ZeroSecondWaitStillYieldsAFrame) {
  float at = -1;
  host->StartCoroutine(Wait(0, false, &at));
  // Still the -1 marker: even a zero wait suspends, so nothing was written during StartCoroutine.
  EXPECT_EQ(at, -1);
  scene.Frame(0.02f);
  EXPECT_FLOAT_EQ(at, 0.02f);
}

Routine Child(std::vector<std::string>* out) {
  out->push_back("child start");
  co_await NextFrame{};
  out->push_back("child end");
}

Routine Parent(std::vector<std::string>* out) {
  out->push_back("parent start");
  co_await Child(out);
  out->push_back("parent after child");
  bool flag = false;
  int frames = 0;
  // The captured locals live in the coroutine's frame and so survive each suspension. The flag
  // stays false, so the third check ends the wait.
  co_await WaitUntil{[&] { return ++frames >= 3 || flag; }};
  out->push_back("condition met");
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  std::vector<std::string> out;
  host->StartCoroutine(Parent(&out));
  EXPECT_EQ(out, (std::vector<std::string>{"parent start", "child start"}));
  scene.Frame(0.02f);
  EXPECT_EQ(out.back(), "parent after child");  // condition checked once: 1 of 3
  scene.Frame(0.02f);
  EXPECT_EQ(out.back(), "parent after child");
  scene.Frame(0.02f);
  EXPECT_EQ(out.back(), "condition met");
}

Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame{};
  }
}

TEST_F(Routines, DeactivationAndDestructionStopRoutinesButDisablingDoesNot) {
  int ticks = 0;
  host->StartCoroutine(Forever(&ticks));
  scene.Frame(0.02f);
  // One tick from the start itself and one from the frame.
  EXPECT_EQ(ticks, 2);
  host->SetEnabled(false);
  scene.Frame(0.02f);
  EXPECT_EQ(ticks, 3);
  go->SetActive(false);
  scene.Frame(0.02f);
  go->SetActive(true);
  scene.Frame(0.02f);
  EXPECT_EQ(ticks, 3);  // not resumed by reactivation

  host->StartCoroutine(Forever(&ticks));
  EXPECT_EQ(ticks, 4);
  Destroy(go);
  scene.Frame(0.02f);  // asked to go: its routines stop at once
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectWarnsAndDoesNothing) {
  LogCapture log;
  int ticks = 0;
  go->SetActive(false);
  EXPECT_FALSE(host->StartCoroutine(Forever(&ticks)));
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(log.Contains("couldn't be started", LogLevel::Warning));
}

Routine StopsItself(Component* self, int* after) {
  co_await NextFrame{};
  // Stops the routine that is making this call. It still runs on to its next co_await, but is not
  // resumed from there, so the increment is never reached.
  self->StopAllCoroutines();
  co_await NextFrame{};
  ++*after;
}

TEST_F(Routines, ARoutineMayStopItselfAndOthersByHandle) {
  int after = 0, ticks = 0;
  host->StartCoroutine(StopsItself(host, &after));
  auto h = host->StartCoroutine(Forever(&ticks));
  scene.Frame(0.02f);
  scene.Frame(0.02f);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(ticks, 1);  // stopped in the first frame by StopAllCoroutines
  auto h2 = host->StartCoroutine(Forever(&ticks));
  host->StopCoroutine(h2);
  scene.Frame(0.02f);
  // The second Forever ticked once while starting and was stopped before any frame could resume
  // it.
  EXPECT_EQ(ticks, 2);
  (void)h;
}

Routine Throws() {
  // Suspends first, so that the throw happens while a frame resumes the routine and not inside
  // StartCoroutine.
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(Routines, AnErrorEndsTheRoutineWithALogLine) {
  LogCapture log;
  host->StartCoroutine(Throws());
  scene.Frame(0.02f);
  EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
  EXPECT_EQ(scene.RunningRoutineCount(), 0u);
}

}  // namespace
