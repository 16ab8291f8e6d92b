/*
 * Drives a PauseController by direct calls, host pause notifications and scene frames, and checks
 * which events it raises and in what order. Listeners attached in SetUp append one word per event
 * to a shared list, so a test compares the whole history and not just the final flags. A pause
 * takes effect only after the game is started, so tests that expect events start it first. Time
 * moves only when a test steps the scene, which makes the countdown values exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/utils/PauseController.h"

using Kesto::Toolkit::PauseController;

namespace {

class PauseControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    pause = scene.CreateGameObject("Pause")->AddComponent<PauseController>();
    pause->onGamePaused.AddListener([this] { events.push_back("paused"); });
    // The remaining time is sampled inside the listener, which shows that the countdown is already
    // set up when the event is raised.
    pause->onGameResuming.AddListener([this] {
      events.push_back("resuming");
      remainingAtResuming = pause->ResumingRemainingTime();
    });
    pause->onGameResumed.AddListener([this] { events.push_back("resumed"); });
    scene.Frame(0.5f);
  }

  Engine::Scene scene;
  PauseController* pause = nullptr;
  std::vector<std::string> events;
  // Keeps -1 until the resuming event fires, so a check for 3 cannot pass on a field nobody wrote.
  float remainingAtResuming = -1;
};

using Events = std::vector<std::string>;

TEST_F(PauseControllerTest, PauseNeedsAStartedEnabledController) {
  pause->Pause();
  scene.SendApplicationPause(true);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(pause->Paused());

  pause->StartGame();
  pause->SetEnabled(false);
  pause->Pause();
  EXPECT_TRUE(events.empty());

  pause->SetEnabled(true);
  pause->Pause();
  EXPECT_TRUE(pause->Paused());
  // A direct call does not check Paused; only the host notification does.
  pause->Pause();
  EXPECT_EQ(events, (Events{"paused", "paused"}));
  scene.SendApplicationPause(true);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(PauseControllerTest, HostPauseAndReturn) {
  struct Case {
    bool autoResume;
    Events expected;
    bool pausedAfter;
  };
  for (const Case& c : {Case{false, {"paused"}, true}, Case{true, {"paused", "resumed"}, false}}) {
    SCOPED_TRACE(c.autoResume);
    // Both cases share one controller. The first leaves it paused, and StartGame in the second
    // round has to clear that silently, or the host's pause would be ignored and the list would
    // lack "paused".
    events.clear();
    pause->autoResume = c.autoResume;
    pause->StartGame();
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    EXPECT_EQ(events, c.expected);
    EXPECT_EQ(pause->Paused(), c.pausedAfter);
  }
  // Stopped: the host's notifications do nothing.
  pause->StopGame();
  events.clear();
  scene.SendApplicationPause(true);
  scene.SendApplicationPause(false);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(pause->Started());
}

TEST_F(PauseControllerTest, NoCountdownResumesAtOnce) {
  // Zero and negative values both mean no countdown: Resume raises "resumed" within the same call,
  // without "resuming" and without a frame passing.
  for (int32_t countdown : {0, -2}) {
    events.clear();
    pause->resumingCountdown = countdown;
    pause->StartGame();
    pause->Pause();
    pause->Resume();
    EXPECT_EQ(events, (Events{"paused", "resumed"}));
    EXPECT_FALSE(pause->Paused());
    EXPECT_FALSE(pause->Resuming());
  }
}

TEST_F(PauseControllerTest, CountdownOfThreeSecondsInRealTime) {
  pause->resumingCountdown = 3;
  pause->autoResume = true;
  pause->StartGame();
  scene.SendApplicationPause(true);
  Engine::Time::SetTimeScale(0);  // what a listener of the paused event does: real time still runs
  scene.SendApplicationPause(false);
  EXPECT_EQ(events, (Events{"paused", "resuming"}));
  EXPECT_TRUE(pause->Resuming());
  EXPECT_TRUE(pause->Paused());
  EXPECT_FLOAT_EQ(remainingAtResuming, 3.0f);

  std::vector<float> remaining;
  // Six frames of 0.5 s give 3 - 0.5, 3 - 1.0 and so on down to 0. Halves are exact in binary
  // floating point, so the list can be compared without a tolerance.
  for (int i = 0; i < 6; ++i) {
    scene.Frame(0.5f);
    remaining.push_back(pause->ResumingRemainingTime());
  }
  EXPECT_EQ(remaining, (std::vector<float>{2.5f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f}));
  // Exactly 3 s is not yet more than 3 s.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(pause->Resuming());

  // The seventh frame brings the elapsed time to 3.5 s, which is more than 3, so the resume
  // completes here.
  scene.Frame(0.5f);
  EXPECT_EQ(events, (Events{"paused", "resuming", "resumed"}));
  EXPECT_FALSE(pause->Resuming());
  EXPECT_FALSE(pause->Paused());
  EXPECT_EQ(pause->ResumingRemainingTime(), 0.0f);
}

TEST_F(PauseControllerTest, PausingDuringCountdownStopsIt) {
  pause->resumingCountdown = 3;
  pause->StartGame();
  pause->Pause();
  pause->Resume();
  scene.Frame(1.0f);
  pause->Pause();
  EXPECT_FALSE(pause->Resuming());
  // One of the three seconds had passed. Five more would outlast the other two, so a missing
  // "resumed" shows that the countdown was dropped and not just delayed.
  for (int i = 0; i < 5; ++i) scene.Frame(1.0f);
  EXPECT_EQ(events, (Events{"paused", "resuming", "paused"}));
  EXPECT_TRUE(pause->Paused());
}

TEST_F(PauseControllerTest, DesignerFieldsAndCallsFromSceneData) {
  Engine::Json data = {{"pauseInEditor", true}, {"resumingCountdown", 2}, {"autoResume", true}};
  Engine::Archive reader(data, true, nullptr);
  pause->Fields(reader);
  EXPECT_TRUE(pause->pauseInEditor);
  EXPECT_EQ(pause->resumingCountdown, 2);
  EXPECT_TRUE(pause->autoResume);

  // A button wired in data: start, then pause, then resume.
  Engine::Event<> click;
  // The calls run in list order, and StartGame has to come first or Pause would be ignored. The
  // countdown of 2 read above makes Resume stop at "resuming".
  for (const char* method : {"StartGame", "Pause", "Resume"})
    click.persistentCalls.push_back({Engine::Ref<Engine::Object>(pause), method, ""});
  click.Invoke();
  EXPECT_EQ(events, (Events{"paused", "resuming"}));
  EXPECT_TRUE(pause->Started());

  Engine::Event<> stop;
  stop.persistentCalls.push_back({Engine::Ref<Engine::Object>(pause), "StopGame", ""});
  stop.Invoke();
  EXPECT_FALSE(pause->Started());
  // No frame has passed since Resume, so the countdown was still running and StopGame is what
  // ended it.
  EXPECT_FALSE(pause->Resuming());
}

}  // namespace
