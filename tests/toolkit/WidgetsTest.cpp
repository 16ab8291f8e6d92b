/*
 * Runs the toolkit's interface components in small scenes and checks what they show after a known
 * number of frames. Most tests build their elements with Box, set public fields, advance the scene
 * with Frames at 0.02 s a frame, and read the components back. Several objects stay inactive until
 * their fields are set, so that enabling them works on the complete setup. The password setting
 * and input blocking tests build their own surroundings, and tests that change the time scale, the
 * environment or the data path put them back, since these are shared by the process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../core/CoreGameFixture.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/UiSceneFixture.h"
#include "toolkit/localization/LocalizedText.h"
#include "toolkit/pooling/PooledObject.h"
#include "toolkit/pooling/PoolsManager.h"
#include "toolkit/ui/DebugPasswordSetting.h"
#include "toolkit/ui/TextWrapper.h"
#include "toolkit/ui/UIAlignToWorld.h"
#include "toolkit/ui/UIDebugToggle.h"
#include "toolkit/ui/UIHoldButton.h"
#include "toolkit/ui/UIIncrementableCounter.h"
#include "toolkit/ui/UIIncrementableGauge.h"
#include "toolkit/ui/UIInputBlocker.h"
#include "toolkit/ui/UIMoveToTarget.h"
#include "toolkit/ui/UIToggleOffGraphic.h"
#include "toolkit/ui/UITouchable.h"
#include "toolkit/ui/UIUtils.h"

using namespace Engine;
using namespace Engine::UI;
using namespace Kesto::Toolkit::UI;
using Kesto::Toolkit::UIAlignToWorldPosition;
using Kesto::Toolkit::UIInputBlocker;
using Kesto::Toolkit::UIToggleOffGraphic;
using Kesto::Toolkit::UIUtils;

namespace {

// Builds a controller that rests in "Idle" and has, for each trigger, a parameter, a state and a
// transition that all carry the trigger's name. After a component fires a trigger, the name of the
// current state therefore tells the test which one it was. The transitions belong to the
// controller and not to the Idle state.
std::shared_ptr<AnimatorController> TriggerStates(std::vector<std::string> triggers) {
  auto c = std::make_shared<AnimatorController>();
  AnimatorState idle;
  idle.name = "Idle";
  c->states.push_back(idle);
  for (auto& t : triggers) {
    AnimatorControllerParameter p;
    p.name = t;
    p.type = AnimatorControllerParameterType::Trigger;
    c->parameters.push_back(p);
    AnimatorState s;
    s.name = t;
    c->states.push_back(s);
    AnimatorStateTransition tr;
    tr.to = t;
    AnimatorCondition cond;
    cond.parameter = t;
    tr.conditions.push_back(cond);
    c->transitions.push_back(tr);
  }
  c->defaultState = "Idle";
  return c;
}

// ---- text and counting ----

TEST_F(UiScene, TextWrapperFindsItsActiveLabelsOnceAndLocalizedTextWritesThroughIt) {
  GameObject* go = Box("Label", {0, 0, 100, 20});
  auto* plain = go->AddComponent<Text>();
  // The wrapper keeps two lists of labels. This one and the next differ in richText, and each list
  // ends up with one of them.
  plain->richText = false;
  auto* rich = Box("Rich", {0, 0, 100, 20}, go->transform())->AddComponent<Text>();
  GameObject* off = Box("Off", {0, 0, 100, 20}, go->transform());
  off->SetActive(false);
  auto* hidden = off->AddComponent<Text>();
  auto* wrapper = go->AddComponent<TextWrapper>();
  // Added after the wrapper but before the first SetText. Because it stays empty, the labels must
  // have been collected when the wrapper was added, not when text was first written.
  auto* later = Box("Later", {0, 0, 100, 20}, go->transform())->AddComponent<Text>();

  wrapper->SetText("hello");
  EXPECT_EQ(wrapper->text(), "hello");
  EXPECT_EQ(plain->text, "hello");
  EXPECT_EQ(rich->text, "hello");
  EXPECT_EQ(wrapper->uiTexts.size(), 1u);
  EXPECT_EQ(wrapper->tmTexts.size(), 1u);
  EXPECT_EQ(hidden->text, "");  // inactive when collected
  EXPECT_EQ(later->text, "");   // added after the collection

  auto* localized = go->AddComponent<Kesto::Toolkit::Localization::LocalizedText>();
  EXPECT_EQ(localized->text(), wrapper);
}

TEST_F(UiScene, CounterCountsTowardsItsTargetInRealTimeAndIgnoresTheSameTarget) {
  GameObject* go = Box("Counter", {0, 0, 100, 20});
  go->AddComponent<Text>();
  auto* wrapper = go->AddComponent<TextWrapper>();
  GameObject* animGo = scene.CreateGameObject("Anim");
  auto* anim = animGo->AddComponent<Animator>();
  anim->controller = TriggerStates({"Increment", "Decrement"});
  auto* counter = go->AddComponent<UIIncrementableCounter>();
  counter->text = wrapper;
  counter->animator = anim;
  counter->strFormat = "{0} gems";
  Time::SetTimeScale(0.5f);  // counting goes by real time, not game time
  // Init shows its value at once, without counting up to it.
  counter->Init(100);
  EXPECT_EQ(wrapper->text(), "100 gems");
  Frames(1);

  counter->SetTargetValue(150);
  std::vector<int64_t> shown;
  // Eight frames are three more than the count needs, so the loop also shows that the value stays
  // at the target after arriving in the fifth frame. Counting by game time at half speed would
  // have taken ten.
  for (int i = 0; i < 8; ++i) {
    Frames(1);
    shown.push_back(counter->currentValue);
  }
  EXPECT_EQ(anim->GetCurrentStateName(), "Increment");
  // 0.1 s in 0.02 s frames: four values in between, rising, then exactly the target.
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(shown[i], i == 0 ? 100 : shown[i - 1]);
    EXPECT_LT(shown[i], 150);
  }
  EXPECT_EQ(shown[4], 150);
  EXPECT_EQ(shown.back(), 150);
  EXPECT_EQ(wrapper->text(), "150 gems");

  // Puts the animator back to rest, so that a trigger fired again for the unchanged target would
  // show as a new "Increment".
  anim->Play("Idle");
  float changed = counter->lastTargetChangeTime;
  counter->SetTargetValue(150);
  Frames(1);
  EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
  EXPECT_EQ(counter->lastTargetChangeTime, changed);

  counter->delay = 0.1f;
  counter->SetTargetValue(140);
  Frames(4);  // 0.08 s: still waiting
  EXPECT_EQ(counter->currentValue, 150);
  // The animation starts as soon as the target changes; only the number waits for the delay.
  EXPECT_EQ(anim->GetCurrentStateName(), "Decrement");
  // Ten frames since the change make 0.2 s: 0.1 s of delay and 0.1 s of counting.
  Frames(6);
  EXPECT_EQ(counter->currentValue, 140);

  // Near the top of the 64-bit range the values in between stay between the two ends.
  counter->delay = 0;
  const int64_t max = std::numeric_limits<int64_t>::max();
  // Doubles just below 2^63 are 1024 apart, so max - 10 rounds up to 2^63, which no longer fits in
  // int64_t. The first start is closer to the end than one such step, while the second is about 97
  // steps away, so both kinds of rounding are covered.
  for (int64_t from : {max - 10, max - 100000}) {
    counter->Init(from);
    counter->SetTargetValue(max);
    for (int i = 0; i < 4; ++i) {
      Frames(1);
      EXPECT_GE(counter->currentValue, from) << from;
      EXPECT_LE(counter->currentValue, max) << from;
    }
    Frames(2);
    EXPECT_EQ(counter->currentValue, max);
  }
  // The time scale is global and would otherwise slow down later tests.
  Time::SetTimeScale(1);
}

// ---- gauges ----

TEST_F(UiScene, GaugeRollsOverIntoTheNextLevelSmoothlyAndNeverOvershoots) {
  GameObject* go = Box("Gauge", {0, 0, 100, 20});
  auto* fill = Box("Fill", {0, 0, 100, 20}, go->transform());
  auto* image = fill->AddComponent<Image>();
  auto* gauge = go->AddComponent<UIIncrementableGauge>();
  gauge->gaugeImage = image;
  gauge->gaugeRect = static_cast<RectTransform*>(fill->transform());
  gauge->x = true;
  // Scales only the image: a value of 0.3 gives a fillAmount of 0.15, while the rectangle's anchor
  // follows the unscaled 0.3.
  gauge->imageMaxFillRatio = 0.5f;
  gauge->smoothLevelUp = true;
  // Both speeds are 3, so a frame moves the gauge by 3 * 0.02 = 0.06 before the level change as
  // well as after it.
  gauge->levelincSpeed = 3;
  gauge->incSpeed = 3;
  gauge->QuickResetToLevel(0, 0.8f);
  // The target is lower than the current value but one level higher, so the gauge has to fill to
  // the top first: 0.86, 0.92, 0.98, and in the fourth frame it reaches the end and level 1
  // begins.
  gauge->SetTargetValue(0.3f, 1);

  bool rolled = false;
  float highestBeforeRoll = 0;
  int framesBeforeRoll = 0;
  for (int i = 0; i < 60; ++i) {
    float before = gauge->CurrentValue();
    Frames(1);
    float v = gauge->CurrentValue();
    if (!rolled) {
      ASSERT_LE(v, 1.0f);
      if (gauge->currentLevel == 1) {
        rolled = true;
        // The new level starts at exactly zero; the part of the step that went past 1 is not
        // carried over.
        EXPECT_EQ(v, 0.0f);
        // It filled up first, 0.06 a frame from 0.8, rather than jumping to the next level.
        EXPECT_EQ(framesBeforeRoll, 3);
        EXPECT_GT(highestBeforeRoll, 0.9f);
      } else {
        EXPECT_GT(v, before);
        highestBeforeRoll = v;
        ++framesBeforeRoll;
      }
    } else {
      // After the roll, 0.3 is five steps of 0.06 away. The remaining frames of the loop check
      // that the gauge stops there.
      ASSERT_LE(v, 0.3f);
    }
  }
  EXPECT_TRUE(rolled);
  // Exact equality holds only if the last step lands on the target itself instead of adding up
  // rounded steps.
  EXPECT_EQ(gauge->CurrentValue(), 0.3f);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.15f);
  EXPECT_FLOAT_EQ(static_cast<RectTransform*>(fill->transform())->anchorMax.x, 0.3f);
}

TEST_F(UiScene, IncValueToTargetLandsOnTheTargetRatherThanPassingIt) {
  auto* gauge = scene.CreateGameObject("Gauge")->AddComponent<UIIncrementableGauge>();
  // `reached` is the expected return value, true when the step lands on the target. With speed 1
  // the step is 0.02, more than the 0.01 left in the first two cases; with speed 5 it is 0.1,
  // which takes 0.5 to 0.4.
  struct Case { float from, target, speed; bool reached; float after; };
  // One 0.02 s frame: a step of speed x 0.02.
  const Case cases[] = {
      {0.5f, 0.51f, 1, true, 0.51f},   // would pass it going up
      {0.5f, 0.49f, 1, true, 0.49f},   // and going down
      {0.5f, 0.9f, 1, false, 0.52f},
      {0.5f, 0.1f, 5, false, 0.4f},
      {0.5f, 0.5f, 1, true, 0.5f},
  };
  Frames(1);  // the frame time is now 0.02 s
  for (const Case& c : cases) {
    // No frame runs between the cases, so each starts from its own value with the same frame time.
    gauge->SetRawValue(c.from);
    EXPECT_EQ(gauge->IncValueToTarget(c.target, c.speed), c.reached) << c.from << " -> " << c.target;
    EXPECT_NEAR(gauge->CurrentValue(), c.after, 1e-6f) << c.from << " -> " << c.target;
  }
}

// ---- pointer widgets ----

TEST_F(UiScene, LongPressRaisesOnHoldOnceAndAShortPressNothing) {
  GameObject* go = Box("Hold", {100, 100, 100, 100});
  // The box has no image, so this component is what gives the pointer something to hit.
  go->AddComponent<UITouchable>();
  auto* hold = go->AddComponent<UIHoldButton>();
  hold->holdDuration = 0.5f;
  int held = 0;
  hold->onHold.AddListener([&] { ++held; });

  Input::InjectPointerDown({150, 150});
  Frames(10);  // 0.2 s
  Input::InjectPointerUp({150, 150});
  // Waits another 0.6 s after the release. A timer that kept running would pass the 0.5 s limit in
  // that time and raise the event.
  Frames(30);
  EXPECT_EQ(held, 0);

  Input::InjectPointerDown({150, 150});
  // Four times the hold duration, so an event that repeated during one press would be counted more
  // than once.
  Frames(100);  // two seconds
  EXPECT_EQ(held, 1);
  Input::InjectPointerUp({150, 150});
  Frames(2);
  EXPECT_EQ(held, 1);
  // -1 marks that no press is being timed.
  EXPECT_EQ(hold->holdTime, -1);
}

TEST_F(UiScene, ToggleOffGraphicShowsExactlyWhileTheToggleIsOff) {
  GameObject* go = Box("Toggle", {0, 0, 50, 50});
  auto* toggle = go->AddComponent<Toggle>();
  // Kept inactive until offGraphic is assigned, so that the component is first enabled with its
  // reference in place.
  go->SetActive(false);
  auto* off = Box("Off", {0, 0, 50, 50}, go->transform())->AddComponent<Image>();
  auto* offGraphic = go->AddComponent<UIToggleOffGraphic>();
  offGraphic->offGraphic = off;
  // The toggle is on by default, so merely enabling the object must already hide the graphic,
  // before any change event.
  go->SetActive(true);
  EXPECT_FALSE(off->enabled());
  toggle->SetIsOn(false);
  EXPECT_TRUE(off->enabled());
  toggle->SetIsOn(true);
  EXPECT_FALSE(off->enabled());
}

TEST_F(UiScene, ElementAlignedBehindTheCameraKeepsItsLastPosition) {
  GameObject* camGo = scene.CreateGameObject("Camera");
  camGo->tag = Camera::MainCameraTag;
  camGo->transform()->localPosition = {0, 0, -10};
  camGo->AddComponent<Camera>();
  GameObject* label = Box("Label", {0, 0, 10, 10});
  auto* align = label->AddComponent<UIAlignToWorldPosition>();
  align->targetPosition = {0, 0, 0};  // straight ahead: the canvas centre
  Frames(1);
  EXPECT_NEAR(label->transform()->localPosition.x, 0, 1e-3f);
  EXPECT_NEAR(label->transform()->localPosition.y, 0, 1e-3f);

  // The first alignment happened without this flag. It is needed for the label to follow a target
  // that moves afterwards.
  align->keepAligned = true;
  align->targetPosition = {1, 1, 0};
  Frames(1);
  Vector3 last = label->transform()->localPosition;
  EXPECT_GT(last.x, 0);
  EXPECT_GT(last.y, 0);
  // The camera sits at z = -10 and looks towards positive z, so this point is 10 units behind it.
  // Plain perspective division would mirror such a point onto a place that looks valid on screen.
  align->targetPosition = {0, 0, -20};  // behind the camera
  Frames(3);
  EXPECT_EQ(label->transform()->localPosition, last);
}

TEST_F(UiScene, MoveToTargetArrivesAlongItsCurvesAfterTheDelay) {
  GameObject* target = Box("Target", {0, 0, 10, 10});
  auto* targetRt = static_cast<RectTransform*>(target->transform());
  // Centred anchors and pivots on both elements make their anchored positions offsets from the
  // same point, so the icon's final position can be compared with the target's numbers directly.
  targetRt->anchorMin = targetRt->anchorMax = targetRt->pivot = {0.5f, 0.5f};
  targetRt->anchoredPosition = {200, -100};
  GameObject* icon = Box("Icon", {0, 0, 10, 10});
  auto* rt = static_cast<RectTransform*>(icon->transform());
  rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {0, 0};
  icon->SetActive(false);
  auto* move = icon->AddComponent<UIMoveToTarget>();
  move->target = targetRt;
  move->autoStart = false;  // only the start on enabling
  move->initialDelay = 0.1f;
  move->animDuration = 0.2f;
  move->xCurve = AnimationCurve::Linear(0, 0, 1, 1);
  move->yCurve = AnimationCurve::Linear(0, 0, 1, 1);
  Frames(1);  // the target's local position follows its anchored one
  icon->SetActive(true);
  // 0.08 s, still inside the delay of 0.1 s.
  Frames(4);
  EXPECT_EQ(rt->anchoredPosition, Vector2(0, 0));  // still waiting
  // Now 0.18 s have passed, 0.08 s into a movement of 0.2 s, so the icon must be strictly between
  // its start and the target.
  Frames(5);
  EXPECT_GT(rt->anchoredPosition.x, 0);
  EXPECT_LT(rt->anchoredPosition.x, 200);
  // Both curves are linear, so the path from (0, 0) to (200, -100) is a straight line on which y
  // is always -x / 2.
  EXPECT_NEAR(rt->anchoredPosition.y, -rt->anchoredPosition.x / 2, 1e-3f);
  Frames(10);
  EXPECT_NEAR(rt->anchoredPosition.x, 200, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, -100, 1e-3f);
}

TEST_F(UiScene, PooledFlyingIconGoesBackToItsPoolWhenItArrives) {
  using Kesto::Toolkit::Pooling::PooledObject;
  using Kesto::Toolkit::Pooling::PoolsManager;
  scene.CreateGameObject("Pools")->AddComponent<PoolsManager>();
  GameObject* target = Box("Counter", {0, 0, 10, 10});
  auto* targetRt = static_cast<RectTransform*>(target->transform());
  targetRt->anchorMin = targetRt->anchorMax = targetRt->pivot = {0.5f, 0.5f};
  targetRt->anchoredPosition = {-150, 250};
  Frames(1);

  // The template lives in the store and not in the test's scene, so it is not drawn or updated
  // there and has to be destroyed by hand at the end.
  GameObject* templ = Resources::TemplateStore().CreateGameObject("GemIcon", nullptr, std::make_shared<RectTransform>());
  templ->AddComponent<PooledObject>();
  auto* move = templ->AddComponent<UIMoveToTarget>();
  move->autoStart = false;
  // For a copy with a PooledObject, the end of the flight means going back to the pool. The object
  // is switched off but still exists, which is why the test can go on using `icon`.
  move->destroyOnEnd = true;
  move->animDuration = 0.1f;
  move->xCurve = AnimationCurve::Linear(0, 0, 1, 1);
  move->yCurve = AnimationCurve::Linear(0, 0, 1, 1);

  auto* icon = PoolsManager::InstantiateTemplate(move, canvas->transform());
  ASSERT_NE(icon, nullptr);
  icon->target = targetRt;
  icon->gameObject()->SetActive(true);  // copies arrive inactive; the caller starts them
  Frames(15);
  auto* rt = static_cast<RectTransform*>(icon->transform());
  EXPECT_FALSE(icon->gameObject()->activeSelf());
  EXPECT_NEAR(rt->anchoredPosition.x, -150, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition.y, 250, 1e-3f);
  // Handed out again, the same copy flies again.
  auto* again = PoolsManager::InstantiateTemplate(move, canvas->transform());
  // The same pointer shows that the pool reused the returned copy instead of making a second one.
  EXPECT_EQ(again, icon);
  Resources::TemplateStore().DestroyImmediate(templ);
}

// ---- the debug switch ----

struct DebugToggleTest : UiScene {
  // Called by the test and not by SetUp, so that the test can set the password variable and start
  // capturing the log before the toggle comes alive. The root object stays inactive until the
  // toggle has all its references.
  void Build() {
    GameObject* root = scene.CreateGameObject("Debug");
    root->SetActive(false);
    GameObject* sw = Box("Switch", {0, 0, 40, 40});
    group = sw->AddComponent<CanvasGroup>();
    switchButton = sw->AddComponent<Button>();
    auto panel = [&](const char* name) {
      GameObject* p = scene.CreateGameObject(name);
      // Panels start closed, so one that is found active was opened by the toggle.
      p->SetActive(false);
      return p;
    };
    nonLocked = panel("NonLocked");
    locked = panel("Locked");
    prompt = panel("Password");
    input = scene.CreateGameObject("Input")->AddComponent<InputField>();
    submit = scene.CreateGameObject("Submit")->AddComponent<Button>();
    toggle = root->AddComponent<UIDebugToggle>();
    toggle->debugToggle = group;
    toggle->nonLockedPanel = nonLocked;
    toggle->lockedPanel = locked;
    toggle->passwordPanel = prompt;
    toggle->tryOpenTapCount = 5;
    // The longest pause, in seconds, between two taps that still count together.
    toggle->maxTryOpenDt = 0.3f;
    toggle->passInput = input;
    toggle->passSumbitButton = submit;
    root->SetActive(true);
  }
  // Presses the button directly, without pointer input. framesAfter sets the gap to the next tap:
  // 5 frames are 0.1 s, well within maxTryOpenDt.
  void Tap(int framesAfter) {
    switchButton->Press();
    Frames(framesAfter);
  }

  CanvasGroup* group = nullptr;
  Button* switchButton = nullptr;
  GameObject *nonLocked = nullptr, *locked = nullptr, *prompt = nullptr;
  InputField* input = nullptr;
  Button* submit = nullptr;
  UIDebugToggle* toggle = nullptr;
};

TEST_F(DebugToggleTest, InvisibleAndLockedOnADeviceQuickTapsOpenThePromptOnlyTheExactPasswordUnlocks) {
  unsetenv(DebugPasswordSetting::EnvironmentVariable);
  setenv(DebugPasswordSetting::EnvironmentVariable, "s3cret pass", 1);
  LogCapture cap;
  Build();
  EXPECT_TRUE(toggle->passwordLocked);
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(prompt->activeSelf());

  for (int i = 0; i < 4; ++i) Tap(5);  // four quick taps, then a pause
  // With the five frames after the last tap this makes 0.5 s, longer than the 0.3 s allowed, so
  // the four taps so far are forgotten. Otherwise the first tap of the next series would already
  // be the fifth.
  Frames(20);
  for (int i = 0; i < 4; ++i) Tap(5);  // the count starts again
  EXPECT_FALSE(toggle->isVisible);
  // The fifth tap of the second series reaches tryOpenTapCount.
  Tap(1);
  EXPECT_TRUE(toggle->isVisible);
  EXPECT_TRUE(prompt->activeSelf());
  // Opening shows this panel together with the prompt; lockedPanel stays closed until the right
  // password is entered.
  EXPECT_TRUE(nonLocked->activeSelf());
  EXPECT_FALSE(locked->activeSelf());
  EXPECT_EQ(group->alpha, 1);

  // An empty text, a prefix, a trailing space and a different case: the comparison must neither
  // trim nor ignore case.
  for (const char* wrong : {"", "s3cret", "s3cret pass ", "S3cret pass"}) {
    input->SetText(wrong);
    submit->Press();
    EXPECT_TRUE(toggle->passwordLocked) << wrong;
  }
  input->SetText("s3cret pass");
  submit->Press();
  EXPECT_FALSE(toggle->passwordLocked);
  EXPECT_TRUE(locked->activeSelf());
  EXPECT_FALSE(prompt->activeSelf());

  Tap(1);  // unlocked: one tap closes, one tap opens, and the switch stays visible
  EXPECT_FALSE(toggle->isVisible);
  EXPECT_EQ(group->alpha, 1);
  Tap(1);
  EXPECT_TRUE(toggle->isVisible);
  // The capture has been running since before Build, so neither the password nor the failed
  // attempts that contain this part of it may have been logged.
  EXPECT_FALSE(cap.Contains("s3cret"));
  unsetenv(DebugPasswordSetting::EnvironmentVariable);
}

TEST(DebugPasswordSettingTest, EnvironmentThenSettingsFileThenDefault) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vermelo-debugpass-" + std::to_string(::getpid()));
  // A run that was cut short may have left files under the same process id, and the first check
  // needs the settings file to be absent.
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The data path is global, so the old one is kept and restored at the end.
  std::string oldPath = Application::persistentDataPath();
  Application::SetPersistentDataPath(dir.string());
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // next Read(). Opening it also truncates the file, so each call replaces the previous content.
  auto writeFile = [&](const std::string& content) { std::ofstream(dir / DebugPasswordSetting::FileName) << content; };
  unsetenv(DebugPasswordSetting::EnvironmentVariable);

  EXPECT_EQ(DebugPasswordSetting::Read(), DebugPasswordSetting::DefaultPassword);
  // Read() picks up the new file without any reload call, so a changed setting takes effect at
  // once.
  writeFile(R"({"debugPassword": "from file"})");
  EXPECT_EQ(DebugPasswordSetting::Read(), "from file");
  setenv(DebugPasswordSetting::EnvironmentVariable, "from env", 1);
  EXPECT_EQ(DebugPasswordSetting::Read(), "from env");
  setenv(DebugPasswordSetting::EnvironmentVariable, "", 1);  // empty is unset
  EXPECT_EQ(DebugPasswordSetting::Read(), "from file");
  unsetenv(DebugPasswordSetting::EnvironmentVariable);

  {
    LogCapture cap;
    // An empty password, a value that is not a string, a root that is not an object and malformed
    // JSON must all lead to the default.
    for (const char* bad : {R"({"debugPassword": ""})", R"({"debugPassword": 42})", "[\"leaked\"]", "{broken"}) {
      writeFile(bad);
      EXPECT_EQ(DebugPasswordSetting::Read(), DebugPasswordSetting::DefaultPassword) << bad;
    }
    // The warning names the settings file but must not quote its content, which could hold a
    // password.
    EXPECT_FALSE(cap.Contains("leaked"));
    EXPECT_TRUE(cap.Contains(DebugPasswordSetting::FileName, LogLevel::Warning));
  }
  // An empty password never matches, not even against an empty expected one.
  EXPECT_FALSE(DebugPasswordSetting::Matches("", ""));
  Application::SetPersistentDataPath(oldPath);
  fs::remove_all(dir);
}

// ---- touches that belong to the interface never reach the game ----

TEST(InputBlockingTest, TouchOnAButtonOrABlockerNeverReachesTheGameInput) {
  CoreGameWorld world;  // 540x960, the core's input reader
  world.scene->CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  auto* canvas = CreateUIObject("Canvas")->AddComponent<Canvas>();
  // Anchors and pivot sit in the parent's lower left corner, so the rectangle is given in the
  // parent's own units. The button, for example, spans x 20 to 220 and y 700 to 800, which
  // contains the test point (100, 750).
  auto box = [&](const char* name, Rect r, Transform* parent = nullptr) {
    GameObject* go = CreateUIObject(name, parent ? parent : canvas->transform());
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->anchoredPosition = r.min();
    return go;
  };
  GameObject* buttonGo = box("Button", {20, 700, 200, 100});
  buttonGo->AddComponent<Image>();
  auto* button = buttonGo->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // The label is a child that covers the whole button, so a touch meets the label first and must
  // still be counted as the button's.
  box("Label", {0, 0, 200, 100}, buttonGo->transform())->AddComponent<Text>()->text = "Go";  // on top of it
  GameObject* blocker = box("Blocker", {300, 700, 200, 100});
  blocker->AddComponent<UITouchable>();
  blocker->AddComponent<UIInputBlocker>();
  box("Picture", {300, 400, 200, 100})->AddComponent<Image>();  // takes rays but blocks nothing
  world.Frames(1);

  struct Case { const char* what; Vector2 at; bool reachesGame; };
  const Case cases[] = {
      {"button under its label", {100, 750}, false},
      {"input blocker", {400, 750}, false},
      {"plain picture", {400, 450}, true},
      {"nothing", {100, 450}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Asks the blocking check directly, then sends a real press through the same point to confirm
    // that the core's input reader agrees.
    EXPECT_EQ(UIUtils::IsInputBlocked(c.at), !c.reachesGame);
    Input::InjectPointerDown(c.at);
    world.Frames(1);
    EXPECT_EQ(world.input->downValid, c.reachesGame);
    Input::InjectPointerUp(c.at);
    // Lets the release be processed, so that the next case starts with no finger down.
    world.Frames(2);
    EXPECT_FALSE(world.input->downValid);
  }
  // Only the first case touches the button; a higher count would mean that a press elsewhere also
  // clicked it.
  EXPECT_EQ(clicks, 1);  // the button itself took its tap
}

}  // namespace
