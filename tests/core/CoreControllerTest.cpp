#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreGameFixture.h"
#include "core/VermeloAudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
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
  // The game's looping shot sound, wired to the core as the scene wires it.
  AudioSource* WithShotSound() {
    GameObject* go = w.scene->CreateGameObject("Audio");
    auto* audio = go->AddComponent<VermeloAudioManager>();
    auto* shot = w.scene->CreateGameObject("Shoot", go->transform())->AddComponent<AudioSource>();
    shot->playOnAwake = false;
    shot->clip = AudioClip::LoadWav(std::string(VERMELO_ASSETS_DIR) + "/sounds/Shoot.wav");
    audio->shootAudio = shot;
    core->audioManager = audio;
    return shot;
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

TEST_F(CoreControllerTest, AHeldStreamStopsAtTheGroupChangeAndTheNextPressThrowsTheNewColour) {
  UseQuarterSecondSteps();
  w.def->colorChangeDelay = 0.5f;
  AudioSource* shot = WithShotSound();
  Start();
  PaintBall* ball = Throw();
  EXPECT_TRUE(shot->isPlaying());
  Fill(Group(0));
  Burst(ball);  // the first group is done while the finger is still down
  ASSERT_TRUE(In(core->GS_COLOR_CHANGE));
  EXPECT_FALSE(core->isthrowing);
  EXPECT_FALSE(shot->isPlaying());

  for (int i = 0; i < 8; ++i) {  // past the pause, the same finger still held and moving
    core->InputMove({0, 1, 0});
    Step();
  }
  ASSERT_TRUE(In(core->GS_STARTED));
  EXPECT_EQ(throws, 1) << "the finished part is not sprayed in the next colour";
  core->InputUp();
  EXPECT_EQ(Throw()->Color, Group(1)->color);
  EXPECT_EQ(throws, 2);
  EXPECT_TRUE(shot->isPlaying());
}

// Each way a held stream can lose its finger; none may leave balls coming or the shot playing.
TEST_F(CoreControllerTest, NoBallsAndNoShotSoundOutliveTheFinger) {
  UseQuarterSecondSteps();
  AudioSource* shot = WithShotSound();
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"the player quits", [&] { core->Quit(); }},
      {"the next level is warmed up", [&] { core->Warmup(w.levelTemplate, nullptr); core->Go(); }},
      {"the finger lifts during the colour change", [&] {
         Fill(Group(0));
         Burst(Throw());
         ASSERT_TRUE(In(core->GS_COLOR_CHANGE));
         core->InputDown({0, 1, 0});  // a second touch there begins unseen...
         core->InputUp();             // ...and its end is still an end
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Throw();
    ASSERT_TRUE(core->isthrowing);
    c.leave();
    EXPECT_FALSE(core->isthrowing);
    EXPECT_FALSE(shot->isPlaying());
    const int before = throws;
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(throws, before);
  }
}

TEST_F(CoreControllerTest, ADragLiftedDuringTheColourChangeLetsTheModelSpinAgain) {
  UseQuarterSecondSteps();
  Start();
  PaintBall* ball = Throw();
  core->InputUp();
  core->Rotate({0, -0.4f, 0}, true);
  core->Rotate({0.1f, -0.4f, 0}, false);
  Fill(Group(0));
  Burst(ball);
  ASSERT_TRUE(In(core->GS_COLOR_CHANGE));
  core->InputUp();
  EXPECT_FALSE(level()->rotator->manualRotation);
}

TEST_F(CoreControllerTest, AThrowThatMakesNoBallReportsNothingAndStartsNoStream) {
  AudioSource* shot = WithShotSound();
  Start();
  w.def->ballTemplate = nullptr;  // nothing to throw
  core->InputMove({0, 1, 0});
  core->InputDown({0, 1, 0});
  for (int i = 0; i < 10; ++i) w.Frames(1);
  EXPECT_EQ(throws, 0);
  EXPECT_FALSE(core->isthrowing);
  EXPECT_FALSE(shot->isPlaying());
  EXPECT_EQ(core->instanceCont->childCount(), 1) << "only the level";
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

// A level with a stage of its own: the stage colour goes round the model, and stray paint on the
// model fades back to the model's unpainted look, never through the stage colour.
TEST_F(CoreControllerTest, ALevelsOwnStageSurroundsTheModelAndStrayPaintFadesToItsUnpaintedLook) {
  const Color stage = Color32(142, 209, 192, 255).ToColor();
  const Color unpainted = Color32(200, 196, 210, 255).ToColor();
  w.levelTemplate->backgroundColor = stage;
  w.levelTemplate->unpaintedColor = unpainted;
  core->Warmup(w.levelTemplate, nullptr);
  EXPECT_EQ(w.cam->backgroundColor, stage);
  EXPECT_EQ(PaintController::Instance()->paintMaterial->color(), unpainted);
  w.Frames(1);  // the targets give their surfaces their colours before their first frame

  // The second group's surface takes a stain of the first group's colour and fades it out.
  Paintable* other = level()->Targets.back()->paintable;
  ASSERT_NE(other->targetColor32, level()->Targets.front()->paintable->targetColor32);
  EXPECT_EQ(other->vertColors[0], Color32(200, 196, 210, 0));
  other->evapSpeed = 40;
  const Color32 stain(242, 207, 165, 255), look(200, 196, 210, 0);
  other->ApplyPaint(other->transform()->position(), 100, 101, stain.ToColor());
  ASSERT_EQ(other->vertColors[0], stain);
  for (int frame = 0; frame < 60 && other->vertColors[0].a > 0; ++frame) {
    other->Fade(0.05f);
    const Color32 c = other->vertColors[0];
    const int now[] = {c.r, c.g, c.b}, from[] = {stain.r, stain.g, stain.b}, to[] = {look.r, look.g, look.b};
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_TRUE(now[ch] >= std::min(from[ch], to[ch]) && now[ch] <= std::max(from[ch], to[ch]))
          << "channel " << ch << " left the way from the stain to the model's look: " << now[ch];
  }
  EXPECT_EQ(other->vertColors[0], look) << "the stain is gone";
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
