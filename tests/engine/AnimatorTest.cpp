/*
 * Runs an Animator through a menu's show and hide, with a controller read from JSON, and checks
 * its parameters, transitions, curves and events. A test sets a parameter, then steps the scene:
 * the frame that takes a transition starts the new state at time 0, and later frames advance it
 * and apply its curves to the child panel. Event and exit times are fractions of a state's length,
 * so the frame lengths used here decide what has happened at each check. The receiver component
 * sits on the animator's object and counts the events that reach it.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Archive.h"
#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

class ShowReceiver : public Component {
public:
  int shown = 0;
};
VERMELO_COMPONENT(ShowReceiver, "AnimatorTestShowReceiver");
// Events name their method as text, so it is registered by component name. The static object's
// constructor does this before main, ahead of the tests. The cast holds because the method is
// registered for this component type.
struct RegisterReceiver {
  RegisterReceiver() {
    ComponentRegistry::RegisterMethod("AnimatorTestShowReceiver", "OnShown",
                                      [](Object* o, const Json&) { static_cast<ShowReceiver*>(o)->shown++; });
  }
} registerReceiver;

// A menu's show/hide: hidden until "Show", grows its panel in over 0.2 s, shrinks on "Hide"
// and falls back to hidden when the hide has played.
std::shared_ptr<AnimatorController> MenuController() {
  // Keys without tangents are flat, so the panel eases in. Hiding has no curves and counts as one
  // second long, which its speed of 2 halves. A transition from Any may start in whichever state
  // is current.
  Json doc = Json::parse(R"({
    "parameters": [{"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"},
                   {"name": "IsVisible", "type": "Bool", "defaultBool": true},
                   {"name": "Count", "type": "Int"}, {"name": "Blend", "type": "Float", "defaultFloat": 0.5}],
    "defaultState": "Hidden",
    "states": [
      {"name": "Shown", "animations": [{"path": "Panel", "property": "localScale.x",
                                        "curve": {"keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}]}}],
       "events": [{"time": 1, "method": "OnShown"}]},
      {"name": "Hidden", "animations": [{"path": "Panel", "property": "localScale.x",
                                         "curve": {"keys": [{"time": 0, "value": 0}]}}]},
      {"name": "Hiding", "speed": 2},
      {"name": "Big"}
    ],
    "transitions": [
      {"from": "Hidden", "to": "Shown", "conditions": [{"parameter": "Show", "mode": "If"}]},
      {"from": "Shown", "to": "Hiding", "conditions": [{"parameter": "Hide", "mode": "If"}]},
      {"from": "Hiding", "to": "Hidden", "hasExitTime": true, "exitTime": 1},
      {"from": "Any", "to": "Big", "conditions": [{"parameter": "Count", "mode": "Greater", "threshold": 2}]}
    ]})");
  auto c = std::make_shared<AnimatorController>();
  // Reading through Fields also checks the names, as the bad-data test below shows.
  Archive ar(doc, true, nullptr);
  c->Fields(ar);
  return c;
}

struct AnimatorFixture : ::testing::Test {
  void SetUp() override { Time::Reset(); }
  Scene scene;
  // Members are initialised in the order they are declared, so scene must come before menu, and
  // menu before panel, anim and receiver.
  GameObject* menu = scene.CreateGameObject("Menu");
  GameObject* panel = scene.CreateGameObject("Panel", menu->transform());
  Animator* anim = [this] {
    auto* a = menu->AddComponent<Animator>();
    // The controller is set after the component was added to an active object, so the animator
    // must take it up later than its creation.
    a->controller = MenuController();
    return a;
  }();
  ShowReceiver* receiver = menu->AddComponent<ShowReceiver>();
};

TEST_F(AnimatorFixture, ParametersListNamesTypesAndDefaults) {
  auto params = anim->parameters();
  ASSERT_EQ(params.size(), 5u);
  EXPECT_EQ(params[0].name, "Show");
  EXPECT_EQ(params[0].type, AnimatorControllerParameterType::Trigger);
  EXPECT_EQ(params[2].type, AnimatorControllerParameterType::Bool);
  // The hash stands for the name in calls too: the value set through it below is read back by
  // name.
  EXPECT_EQ(params[3].nameHash, Animator::StringToHash("Count"));
  EXPECT_TRUE(anim->HasParameter("IsVisible"));
  EXPECT_FALSE(anim->HasParameter("isvisible"));

  // Defaults from the controller can be read before a frame has run.
  EXPECT_TRUE(anim->GetBool("IsVisible"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Blend"), 0.5f);
  anim->SetBool("IsVisible", false);
  anim->SetInteger(Animator::StringToHash("Count"), 2);
  anim->SetFloat("Blend", 0.25f);
  anim->SetTrigger("Hide");
  EXPECT_FALSE(anim->GetBool("IsVisible"));
  EXPECT_EQ(anim->GetInteger("Count"), 2);
  EXPECT_FLOAT_EQ(anim->GetFloat("Blend"), 0.25f);
  // A trigger reads as a bool: true from SetTrigger until it is reset or a transition uses it.
  EXPECT_TRUE(anim->GetBool("Hide"));
  anim->ResetTrigger("Hide");
  EXPECT_FALSE(anim->GetBool("Hide"));
}

TEST_F(AnimatorFixture, MissingOrMistypedParametersWarnAndChangeNothing) {
  LogCapture cap;
  anim->SetTrigger("Open");
  EXPECT_TRUE(cap.Contains("Parameter 'Open' does not exist.", LogLevel::Warning));
  // Count is an Int, so setting it as a float warns and leaves it at 0.
  anim->SetFloat("Count", 3);
  EXPECT_TRUE(cap.Contains("does not match", LogLevel::Warning));
  EXPECT_EQ(anim->GetInteger("Count"), 0);

  // An animator without a controller has no parameters and no current state; setting one gives a
  // single warning.
  Animator* bare = scene.CreateGameObject("Bare")->AddComponent<Animator>();
  EXPECT_TRUE(bare->parameters().empty());
  bare->SetBool("IsVisible", true);
  EXPECT_EQ(cap.Count("Parameter 'IsVisible' does not exist."), 1);
  EXPECT_EQ(bare->GetCurrentStateName(), "");
  scene.Frame(0.02f);  // nothing to play: no crash, no state
}

TEST_F(AnimatorFixture, ShowAndHideRunThroughTheStates) {
  // The first frame enters the default state, whose one-key curve holds the panel at scale 0.
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hidden");
  EXPECT_FLOAT_EQ(panel->transform()->localScale.x, 0);

  anim->SetTrigger("Show");
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Shown");
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_FALSE(anim->GetBool("Show")) << "the transition used up its trigger";
  // The frame that takes the transition does not also advance the new state.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0);

  scene.Frame(0.05f);  // a quarter of the 0.2 s show
  EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 1e-5f);
  // Flat keys at a quarter of the way give 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  EXPECT_NEAR(panel->transform()->localScale.x, 0.15625f, 1e-5f) << "flat keys ease in";
  EXPECT_EQ(receiver->shown, 0);
  // Four more frames bring the state to 0.25 s, past its 0.2 s length. The event at 1 has been
  // crossed once and the curve holds its last value.
  for (int i = 0; i < 4; ++i) scene.Frame(0.05f);
  EXPECT_EQ(receiver->shown, 1) << "the end-of-show event fires once";
  EXPECT_FLOAT_EQ(panel->transform()->localScale.x, 1);
  scene.Frame(0.05f);
  EXPECT_EQ(receiver->shown, 1);
  EXPECT_EQ(anim->GetCurrentStateName(), "Shown") << "no exit time: it stays shown";

  anim->SetTrigger("Hide");
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hiding");
  // One second long at state speed 2: hidden again after half a second.
  scene.Frame(0.25f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hiding");
  // At speed 2 the first frame brought Hiding to 0.5 of its second and this one to 1.02, past the
  // exit time of 1.
  scene.Frame(0.26f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hidden");
}

TEST_F(AnimatorFixture, AnyStateTransitionsAndRestartOnReenable) {
  scene.Frame(0.02f);
  // The condition is strictly greater than 2, so 3 is the smallest count that meets it.
  anim->SetInteger("Count", 3);
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Big");
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Big") << "an any-state transition does not re-enter its own state";
  // The condition still holds in this frame; time above 0 shows that the state went on and was not
  // started again.
  EXPECT_GT(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0);

  // Switching the object off and on returns the animator to its default state and its parameters
  // to their defaults, without a frame. With Count back at 0, the transition to Big does not fire
  // again.
  menu->SetActive(false);
  menu->SetActive(true);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hidden");
  EXPECT_EQ(anim->GetInteger("Count"), 0);

  // Speed 0 stops the time within a state, not the transitions: the trigger still leads to Shown,
  // which then stays at 0 through a 0.1 s frame.
  anim->speed = 0;  // a paused animator holds its state time
  anim->SetTrigger("Show");
  scene.Frame(0.02f);
  scene.Frame(0.1f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Shown");
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0);
}

TEST(AnimatorControllerTest, BadDataIsRefusedWithTheMember) {
  // In order: a transition to an unknown state, a condition on an unknown parameter, an unknown
  // parameter type, an unknown condition mode, and a default state that is not in the list.
  const char* bad[] = {
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
      R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
          "conditions": [{"parameter": "Missing"}]}]})",
      R"({"parameters": [{"name": "P", "type": "Boolean"}]})",
      R"({"parameters": [{"name": "P", "type": "Bool"}], "states": [{"name": "A"}],
          "transitions": [{"to": "A", "conditions": [{"parameter": "P", "mode": "Is"}]}]})",
      R"({"states": [{"name": "A"}], "defaultState": "Z"})",
  };
  for (const char* text : bad) {
    // The texts are valid JSON, so the parse succeeds and the error comes from Fields. A new
    // controller is used for each, so nothing carries over from the one before.
    Json doc = Json::parse(text);
    AnimatorController c;
    Archive ar(doc, true, nullptr);
    EXPECT_THROW(c.Fields(ar), SerializationError) << text;
  }
}

}  // namespace
