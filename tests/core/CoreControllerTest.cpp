#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreGameFixture.h"
#include "engine/render/Light.h"

using namespace Engine;

namespace {

// The real game set-up, stepped by hand. Bursts are driven by calling Explode on balls the core
// threw (aimed up, at nothing), so each test decides exactly when the core measures completion.
class CoreControllerTest : public ::testing::Test {
protected:
  CoreGameWorld w;
  CoreController* core = w.core;
  std::vector<std::string> events;
  int throws = 0;

  void SetUp() override {
    auto log = [this](const char* name) { return [this, name] { events.push_back(name); }; };
    core->onLevelStarted.AddListener(log("levelStarted"));
    core->onGameStarted.AddListener(log("gameStarted"));
    core->onGameEnded.AddListener(log("gameEnded"));
    core->onColorChanged.AddListener(log("colorChanged"));
    core->onCompletionUpdated.AddListener(log("completionUpdated"));
    core->onColorGroupModified.AddListener(log("colorGroupModified"));
    core->onThrowBall.AddListener([this] { ++throws; });
  }
  void Start() {
    core->Warmup(w.levelTemplate, nullptr);
    core->Go();
    events.clear();
  }
  Level* level() { return core->CurrentLevelInstance.get(); }
  ColorGroup* Group(size_t i) { return level()->colorGroups[i].get(); }
  PaintBall* Throw() {
    core->InputMove({0, 1, 0});
    core->InputDown({0, 1, 0});
    return core->prevBall.get();
  }
  static void Fill(ColorGroup* g) {
    for (LevelPaintTarget* t : g->targets) t->paintable->Fill(t->targetColor.ToColor32());
  }
  static void Burst(PaintBall* ball) { ball->Explode(ball->transform()->position()); }
  // Exact binary steps: state durations compare without rounding.
  void UseQuarterSecondSteps() { Time::SetFixedDeltaTime(0.25f); }
  void Step() { w.scene->Frame(0.25f); }
  bool In(const std::unique_ptr<CoreController::GameStateType>& s) const {
    return core->CurrentState() == s.get();
  }
};

TEST_F(CoreControllerTest, NothingAnswersBeforeTheFirstWarmupOrAfterQuitting) {
  core->InputMove({0, 0, 1});
  core->InputDown({0, 0, 1});
  core->Rotate({0.1f, 0, 0}, true);
  core->InputUp();
  core->CompleteLevel();
  w.Frames(5);
  EXPECT_EQ(core->CurrentState(), nullptr);
  EXPECT_EQ(core->instanceCont->childCount(), 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(throws, 0);

  Start();
  core->Quit();
  EXPECT_FALSE(core->CurrentLevelInstance);
  core->CompleteLevel();
  w.Frames(5);
  EXPECT_TRUE(In(core->GS_OFF));
  EXPECT_TRUE(events.empty());
}

TEST_F(CoreControllerTest, TheColourChangePauseIsStrictAndASecondCompletionRestartsIt) {
  UseQuarterSecondSteps();
  w.def->colorChangeDelay = 0.5f;
  w.def->autoThrow = false;
  Start();
  PaintBall* first = Throw();
  PaintBall* second = Throw();
  ASSERT_NE(first, second);

  Fill(Group(0));
  Burst(first);
  EXPECT_EQ(events, (std::vector<std::string>{"completionUpdated", "colorChanged"}));
  EXPECT_TRUE(In(core->GS_COLOR_CHANGE));
  EXPECT_EQ(core->CurrentColor(), Group(1));
  EXPECT_EQ(*PaintController::Instance()->ForcedColor, Group(1)->color);
  Step();
  Step();  // exactly 0.5 s in the state: not yet
  EXPECT_TRUE(In(core->GS_COLOR_CHANGE));

  // The next group completes during the pause: the pause begins again.
  Fill(Group(1));
  Burst(second);
  EXPECT_EQ(core->CurrentColor(), Group(2));
  Step();
  Step();
  EXPECT_TRUE(In(core->GS_COLOR_CHANGE));
  events.clear();
  Step();
  EXPECT_TRUE(In(core->GS_STARTED));
  EXPECT_EQ(events, std::vector<std::string>{"colorChanged"});  // play resumes: set again
  EXPECT_EQ(core->CurrentColor(), Group(2));
}

TEST_F(CoreControllerTest, TouchesDuringTheColourChangeAreUnseenAndTheHeldStreamResumesAfterIt) {
  UseQuarterSecondSteps();
  w.def->colorChangeDelay = 0.5f;
  Start();
  PaintBall* ball = Throw();
  EXPECT_EQ(throws, 1);
  Fill(Group(0));
  Burst(ball);
  ASSERT_TRUE(In(core->GS_COLOR_CHANGE));

  core->InputDown({0, 1, 0});
  core->Rotate({0.3f, -0.4f, 0}, true);
  core->InputUp();  // the finger lifts during the pause: the core does not see it
  EXPECT_TRUE(core->isthrowing);
  EXPECT_FALSE(level()->rotator->manualRotation);
  Step();
  Step();
  Step();  // 0.75 s: play resumes at this step
  ASSERT_TRUE(In(core->GS_STARTED));
  EXPECT_EQ(throws, 1);
  Step();  // first step of play: the overdue stream catches up, one ball per step
  EXPECT_EQ(throws, 2);
  Step();
  EXPECT_EQ(throws, 3);
  core->InputUp();  // the next touch's end stops it
  Step();
  EXPECT_EQ(throws, 3);
}

TEST_F(CoreControllerTest, BurstsInTheEndingStatesOnlyMeasureCompletion) {
  Start();
  PaintBall* a = Throw();
  PaintBall* b = Throw();
  core->CompleteLevel();
  ASSERT_TRUE(In(core->GS_LEVEL_ENDING));
  events.clear();
  Burst(a);
  EXPECT_TRUE(In(core->GS_LEVEL_ENDING));
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(w.RunUntil([&] { return In(core->GS_LEVEL_ENDED); }, 3));
  Burst(b);
  EXPECT_TRUE(In(core->GS_LEVEL_ENDED));
  EXPECT_EQ(events, std::vector<std::string>{"gameEnded"});
}

TEST_F(CoreControllerTest, RecolouringAGroupReachesTheBallsOnlyForTheCurrentGroup) {
  const Color yellow(1, 1, 0, 1), cyan(0, 1, 1, 1);
  w.def->paintCustomColors = {{yellow}, {cyan}};  // a two-colour palette starts at its second
  Start();
  ASSERT_EQ(core->CurrentColor(), Group(0));
  const Color red = Group(0)->color;

  core->ChangeColorGroup(Group(1));
  EXPECT_EQ(Group(1)->color, cyan);
  EXPECT_EQ(Group(1)->targets[0]->targetColor, cyan);
  EXPECT_EQ(Throw()->Color, red);
  EXPECT_EQ(events, std::vector<std::string>{"colorGroupModified"});
  EXPECT_EQ(core->colorGroupState, CoreController::ColorGroupState::MODIFIED);

  core->ChangeColorGroup(Group(0));
  EXPECT_EQ(Throw()->Color, cyan);
  core->ChangeColorGroup(Group(0));  // the palette's end: back to the group's own colour
  EXPECT_EQ(Throw()->Color, red);
}

TEST_F(CoreControllerTest, RandomColoursRecolourEveryGroupWithoutCountingAsThePlayersChange) {
  Start();
  core->ChangeColors();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(core->colorGroupState, CoreController::ColorGroupState::UNMODIFIED);
  for (auto& g : level()->colorGroups) {
    EXPECT_EQ(g->color.a, 1);
    for (LevelPaintTarget* t : g->targets) EXPECT_EQ(t->targetColor, g->color);
  }
  EXPECT_EQ(Throw()->Color, Group(0)->color);
}

TEST_F(CoreControllerTest, TheWarmupAppliesTheBackgroundAndTheFirstTargetsColour) {
  const Color bg(0, 0, 1, 1);
  core->SetBGColor(bg);
  EXPECT_EQ(w.cam->backgroundColor, bg);
  core->Warmup(w.levelTemplate, nullptr);
  EXPECT_EQ(*PaintController::Instance()->ForcedColor, level()->Targets[0]->targetColor);
  for (LevelPaintTarget* t : level()->Targets)
    EXPECT_EQ(t->paintable->vertColors[0], Color32(0, 0, 255, 0));
  EXPECT_EQ(events, std::vector<std::string>{"levelStarted"});
}

TEST_F(CoreControllerTest, TheLightFollowsEachLevelsOverridesAndFallsBackToItsOwnSettings) {
  GameObject* lightGo = w.scene->CreateGameObject("Light");
  lightGo->transform()->SetRotation(EulerToQuaternion({50, -30, 0}));
  auto* light = lightGo->AddComponent<Light>();
  light->color = Color(1, 0.9f, 0.8f, 1);
  // A second core, wired before its creation step so that it captures the light.
  GameObject* go = w.scene->CreateGameObject("Core2");
  go->SetActive(false);
  auto* other = go->AddComponent<CoreController>();
  other->coreDef = w.def;
  other->instanceCont = w.scene->CreateGameObject("Instances2", go->transform())->transform();
  other->dirLight = light;
  go->SetActive(true);

  w.levelTemplate->overrideLightColor = true;
  w.levelTemplate->lightColor = Color(1, 0.5f, 0, 1);
  w.levelTemplate->overrideLightRotation = true;
  w.levelTemplate->lightRotation = {10, 90, 0};
  other->Warmup(w.levelTemplate, nullptr);
  EXPECT_EQ(light->color, Color(1, 0.5f, 0, 1));
  EXPECT_GT(std::fabs(glm::dot(lightGo->transform()->rotation(), EulerToQuaternion({10, 90, 0}))), 0.9999f);

  w.levelTemplate->overrideLightColor = false;
  w.levelTemplate->overrideLightRotation = false;
  other->Warmup(w.levelTemplate, nullptr);
  EXPECT_EQ(light->color, Color(1, 0.9f, 0.8f, 1));
  EXPECT_GT(std::fabs(glm::dot(lightGo->transform()->rotation(), EulerToQuaternion({50, -30, 0}))), 0.9999f);
}

}  // namespace
