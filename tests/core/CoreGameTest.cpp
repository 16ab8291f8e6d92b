/*
 * Plays levels through the core and checks events, states, throws, painting and the turning of the
 * model. The framework builds a new fixture, and so a new world, for each test, and SetUp hooks
 * the event log before a level starts. The tests then share one path: Warmup and Go, touches or
 * direct calls on the core, some frames, then checks. Game time stands still between frames, so a
 * check right after a call sees what that call alone did.
 */
#include <gtest/gtest.h>

#include "CoreGameFixture.h"

using namespace Engine;

namespace {

class CoreGame : public ::testing::Test {
protected:
  CoreGameWorld w;
  std::vector<std::string> events;
  // One entry per colour change. The current colour is null once no group is left, so a game
  // played to its end closes with a null entry.
  std::vector<ColorGroup*> colorOrder;
  std::vector<LevelPaintTarget*> completed;

  void SetUp() override {
    auto log = [this](const char* name) { return [this, name] { events.push_back(name); }; };
    w.core->onLevelStarted.AddListener(log("levelStarted"));
    w.core->onGameStarted.AddListener(log("gameStarted"));
    w.core->onGameEnded.AddListener(log("gameEnded"));
    w.core->onColorChanged.AddListener([this] {
      events.push_back("colorChanged");
      colorOrder.push_back(w.core->CurrentColor());
    });
  }
  // Do not keep the result across Restart or Quit, which destroy the instance; tests that watch it
  // go hold a Ref instead.
  Level* level() { return w.core->CurrentLevelInstance.get(); }
};

TEST_F(CoreGame, ALevelIsPlayedToItsEndOnlyThroughPointerEvents) {
  std::vector<int> filledAt;  // painted count of each target's surface right after it completed
  // Sampled inside the completion event, once per target, because later splashes may change the
  // count. The value is painted minus total, so 0 means that no vertex was left out.
  w.core->onCompletionUpdated.AddListener([&] {
    for (LevelPaintTarget* t : level()->Targets)
      if (t->Completed() && filledAt.size() < level()->Targets.size() &&
          std::find(completed.begin(), completed.end(), t) == completed.end()) {
        completed.push_back(t);
        filledAt.push_back(t->paintable->PaintedVertexCount - t->paintable->TotalVertexCount);
      }
  });
  AutoPlayer* player = AddAutoPlayer(w);

  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  // No frame has run yet: Warmup and Go alone must raise these three, in this order.
  EXPECT_EQ(events, (std::vector<std::string>{"levelStarted", "gameStarted", "colorChanged"}));
  ASSERT_NE(level(), nullptr);
  ASSERT_EQ(level()->colorGroups.size(), 3u);

  bool ended = w.RunUntil([&] { return w.core->CurrentState() == w.core->GS_LEVEL_ENDED.get(); }, 240);
  ASSERT_TRUE(ended) << "balls thrown: " << player->ballsThrown;
  EXPECT_GT(player->ballsThrown, 3);

  // Groups were played in order of first appearance, each one once, then none.
  std::vector<ColorGroup*> expected;
  for (auto& g : level()->colorGroups) expected.push_back(g.get());
  std::vector<ColorGroup*> distinct;
  // Only neighbouring repeats are merged: A, A, B, C, null becomes A, B, C, null, while a return
  // to an earlier group, as in A, B, A, stays visible and fails the comparison.
  for (ColorGroup* g : colorOrder)
    if (distinct.empty() || distinct.back() != g) distinct.push_back(g);
  expected.push_back(nullptr);
  EXPECT_EQ(distinct, expected);
  EXPECT_EQ(events.back(), "gameEnded");
  EXPECT_EQ(std::count(events.begin(), events.end(), "gameEnded"), 1);

  // Every target was filled and locked when it completed (later splashes of other colours
  // may land on it since; they no longer count against it).
  for (LevelPaintTarget* t : level()->Targets) {
    EXPECT_TRUE(t->Completed());
    EXPECT_EQ(t->CompletionRatio, 1);
    ASSERT_TRUE(t->paintable);
    EXPECT_TRUE(t->paintable->LockColor);
  }
  // The size counts too: a target that was never sampled makes the vectors differ.
  EXPECT_EQ(filledAt, std::vector<int>(level()->Targets.size(), 0));
  EXPECT_TRUE(level()->Ended);
  // The end spin left the model at the end pose: 180 + 360 about y.
  EXPECT_NEAR(level()->transform()->eulerAngles().y, 180, 0.5);
}

TEST_F(CoreGame, APartPlacedOnTheBallsLayerIsStillHitAndPainted) {
  for (LevelPaintTarget* t : w.levelTemplate->GetComponentsInChildren<LevelPaintTarget>(true))
    t->gameObject()->layer = w.ballTemplate->gameObject()->layer;
  w.def->autoThrow = false;
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  Paintable* head = level()->Targets[0]->paintable.get();  // the first colour's part
  // With the model unturned this is (-1.2, 0, 7.5), from the throw origin to the head's centre. No
  // frame runs between this line and the touch, so the head cannot turn away from the aim.
  const Vector3 aim = level()->Targets[0]->transform()->position() - w.core->throwOrigin->position();
  w.core->InputMove(aim);
  w.core->InputDown(aim);
  EXPECT_TRUE(w.RunUntil([&] { return head->PaintedVertexCount > 0; }, 1));
  // Balls in flight hang under the same container as the level, so a count of 1 means that the
  // level alone is left.
  EXPECT_EQ(w.core->instanceCont->childCount(), 1) << "the ball burst and went back to its pool";
}

TEST_F(CoreGame, CompleteLevelGoesStraightToTheEndingAndQuitDuringTheSpinEndsNothing) {
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  w.Frames(2);
  w.core->CompleteLevel();
  EXPECT_EQ(w.core->CurrentState(), w.core->GS_LEVEL_ENDING.get());
  for (auto& g : level()->colorGroups) EXPECT_GE(g->globalCompletionRatio, 1);
  w.Frames(10);  // the spin lasts 1 s
  // Turns false when the level is destroyed, where a raw pointer would just dangle.
  Ref<Level> released(level());
  w.core->Quit();
  // 2 s, longer than the whole spin, so an ending that survived Quit would have time to report
  // itself.
  w.Frames(120);
  EXPECT_EQ(w.core->CurrentState(), w.core->GS_OFF.get());
  EXPECT_EQ(std::count(events.begin(), events.end(), "gameEnded"), 0);
  EXPECT_FALSE(released);  // not pooled: destroyed when given back
  EXPECT_EQ(w.core->instanceCont->childCount(), 0);
}

TEST_F(CoreGame, AutomaticThrowsFollowTheDelayAndATouchWithoutItThrowsOnce) {
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  int throws = 0;
  w.core->onThrowBall.AddListener([&] { ++throws; });
  Vector2 aim = {270, 600};
  Input::InjectPointerDown(aim);
  w.Frames(1);
  EXPECT_EQ(throws, 1);
  w.Frames(30);  // 0.5 s more at one throw per 0.08 s, tested at 0.02 s steps
  // 0.5 / 0.08 = 6.25, cut to 6, plus the throw of the first frame: 7.
  EXPECT_EQ(throws, 1 + int(0.5f / 0.08f));
  Input::InjectPointerUp(aim);
  w.Frames(30);
  // The count is taken half a second after the release and must then hold still for another half
  // second.
  int afterUp = throws;
  w.Frames(30);
  EXPECT_EQ(throws, afterUp);

  w.def->autoThrow = false;
  Input::InjectPointerDown(aim);
  w.Frames(30);
  Input::InjectPointerUp(aim);
  w.Frames(1);
  EXPECT_EQ(throws, afterUp + 1);
}

TEST_F(CoreGame, RestartGivesBackTheLevelAndEveryBallFirst) {
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  Input::InjectPointerDown({270, 900});  // high up: balls fly over the model
  w.Frames(20);
  // Play is put into a state that Restart has to undo: balls in the air, a touch still held and a
  // colour group changed by hand.
  Ref<Level> first(level());
  EXPECT_GT(w.core->instanceCont->childCount(), 1);
  w.core->ChangeColorGroup(level()->colorGroups[1].get());
  EXPECT_EQ(w.core->colorGroupState, CoreController::ColorGroupState::MODIFIED);
  w.core->Restart(nullptr);
  w.Frames(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(w.core->colorGroupState, CoreController::ColorGroupState::UNMODIFIED);
  EXPECT_NE(level(), nullptr);
}

TEST_F(CoreGame, TouchesInTheBottomBandTurnTheModelAndNeverThrow) {
  w.core->Warmup(w.levelTemplate, nullptr);
  w.core->Go();
  int throws = 0;
  w.core->onThrowBall.AddListener([&] { ++throws; });
  float y0 = level()->transform()->eulerAngles().y;
  Input::InjectPointerDown({200, 50});
  w.Frames(1);
  for (int i = 0; i < 10; ++i) {
    // The first move stays at x = 200 and the last reaches 290, one step per frame, so the drag is
    // spread over time and has a speed to fling the model with.
    Input::InjectPointerMove({200.0f + 10 * float(i), 50});
    w.Frames(1);
  }
  Input::InjectPointerUp({300, 50});
  w.Frames(1);
  EXPECT_EQ(throws, 0);
  // This shows only that the model turned; the direction is read from the sign of the rotation
  // speed below.
  EXPECT_NE(level()->transform()->eulerAngles().y, y0);
  // Dragging right turns the model the negative way and flings it on.
  EXPECT_LT(level()->rotator->lastRotationSpeed, 0);
}

}  // namespace
