/*
 * Drives a state machine by hand against a clock the tests set themselves, and checks which state
 * is current, how long it has run and in what order the states' actions fire. The three shared
 * states append to one trace, so a whole sequence of enter, update and leave calls is compared at
 * once. Tests that depend on time move the clock first and then call SetState or Update, because a
 * state's duration counts from the clock value at its entry. The clock is global, so it is reset
 * before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "toolkit/fsm/FiniteStateMachine.h"

using Kesto::Toolkit::FSM::FiniteStateMachine;
using Kesto::Toolkit::FSM::StateBase;

namespace {

struct TestState : StateBase<TestState> {
  explicit TestState(std::string name = {}) : name(std::move(name)) {}
  std::string name;
};

// Three states that write what they do to one trace.
class FiniteStateMachineTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    for (auto* s : {&a, &b, &c}) Record(*s);
  }
  void TearDown() override { Engine::Time::Reset(); }

  void Record(TestState& s) {
    // The action holds the state by reference and the fixture by pointer, so both must live as
    // long as the machine can call it. Here states, machine and trace are members of one fixture.
    s.startAction = [this, &s] { trace.push_back("enter " + s.name); };
    s.updateAction = [this, &s] { trace.push_back("update " + s.name); };
    s.leaveAction = [this, &s] { trace.push_back("leave " + s.name); };
  }
  static void SetClock(float t) { Engine::Time::state().time = t; }

  TestState a{"a"}, b{"b"}, c{"c"};
  FiniteStateMachine<TestState> fsm;
  std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

TEST_F(FiniteStateMachineTest, NeverSetMachineDoesNothingAndMeasuresFromZero) {
  SetClock(4.5f);
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), nullptr);
  // Nothing was entered, so the start time is still 0 and the result is 4.5 - 0.
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 4.5f);
  fsm.SetState(nullptr);
  EXPECT_EQ(fsm.CurrentState(), nullptr);
  EXPECT_TRUE(trace.empty());
}

TEST_F(FiniteStateMachineTest, SwitchingLeavesOldEntersNewAndRestartsTimer) {
  SetClock(1);
  fsm.SetState(&a);
  SetClock(3);
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 2);
  fsm.SetState(&b);
  EXPECT_EQ(fsm.CurrentState(), &b);
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 0);
  EXPECT_EQ(trace, (Trace{"enter a", "leave a", "enter b"}));
}

TEST_F(FiniteStateMachineTest, SettingNoneKeepsStateAndTimer) {
  SetClock(1);
  fsm.SetState(&a);
  SetClock(2.5f);
  fsm.SetState(nullptr);
  EXPECT_EQ(fsm.CurrentState(), &a);
  // The start time stays at 1, so 2.5 - 1 = 1.5; a null target is no way to leave a state.
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 1.5f);
  EXPECT_EQ(trace, (Trace{"enter a"}));
}

TEST_F(FiniteStateMachineTest, SettingCurrentStateAgainReentersIt) {
  SetClock(1);
  fsm.SetState(&a);
  SetClock(2);
  fsm.SetState(&a);
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 0);
  EXPECT_EQ(trace, (Trace{"enter a", "leave a", "enter a"}));
}

TEST_F(FiniteStateMachineTest, StatesWithoutActionsAreSafe) {
  TestState bare;
  EXPECT_EQ(bare.NextState(), nullptr);
  EXPECT_FLOAT_EQ(bare.MaxDuration(), 0);
  fsm.SetState(&bare);
  fsm.Update();
  // Leaving the bare state also has to cope with a missing action. It moves the machine off a
  // local that dies before the fixture does, too.
  fsm.SetState(&a);
  EXPECT_EQ(trace, (Trace{"enter a"}));
}

TEST_F(FiniteStateMachineTest, ZeroDurationTransitionFiresAfterOneUpdate) {
  a.SetAutoTransition(&b, 0);
  b.SetAutoTransition(&c, 0);
  fsm.SetState(&a);
  // The clock never moves, so 0 elapsed already meets a duration of 0. The update action still
  // runs before the transition.
  fsm.Update();
  // One transition per step: b is entered, not passed through.
  EXPECT_EQ(fsm.CurrentState(), &b);
  EXPECT_EQ(trace, (Trace{"enter a", "update a", "leave a", "enter b"}));
}

TEST_F(FiniteStateMachineTest, TimedTransitionFiresOnceDurationIsReached) {
  a.SetAutoTransition(&b, 1.5f);
  SetClock(10);
  fsm.SetState(&a);
  SetClock(11.4f);
  // At 11.4 about 1.4 has passed and a stays. At 11.5 exactly 1.5 has passed, which counts as
  // reached.
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), &a);
  SetClock(11.5f);
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), &b);
  EXPECT_FLOAT_EQ(fsm.GetCurrentStateDuration(), 0);
}

TEST_F(FiniteStateMachineTest, ClearingTheTransitionStopsIt) {
  a.SetAutoTransition(&b, 0);
  a.SetAutoTransition(nullptr, 0);
  fsm.SetState(&a);
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), &a);
}

TEST_F(FiniteStateMachineTest, TransitionTestAppliesToStateSwitchedToByUpdateAction) {
  a.SetAutoTransition(&c, 100);  // a's own transition is not the one tested
  // This replaces the recording action, which is why the trace has no "update a".
  a.updateAction = [this] { fsm.SetState(&b); };
  b.SetAutoTransition(&c, 0);
  fsm.SetState(&a);
  // One Update runs a's action, which enters b, and then tests b's transition: 0 elapsed meets 0,
  // so c is entered before b ever gets an update.
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), &c);
  EXPECT_EQ(trace, (Trace{"enter a", "leave a", "enter b", "leave b", "enter c"}));
}

TEST_F(FiniteStateMachineTest, TransitionToForeignStateIsRefused) {
  // A bare base state cannot become the machine's current T.
  StateBase<TestState> foreign;
  a.SetAutoTransition(&foreign, 0);
  fsm.SetState(&a);
  Engine::LogCapture cap;
  fsm.Update();
  EXPECT_EQ(fsm.CurrentState(), &a);
  EXPECT_TRUE(cap.Contains("Automatic transition target", Engine::LogLevel::Error));
  EXPECT_EQ(trace, (Trace{"enter a", "update a"}));
}

}  // namespace
