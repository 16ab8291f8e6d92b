/*
 * Checks that Background shows and hides itself only by setting the "Visible" bool on its
 * Animator, which then changes state by its own transitions. Backdrop builds a two-state
 * controller for this, and the test steps the scene one frame after a change before it looks at
 * the state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Background.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// A backdrop that fades in while "Visible" is on and out when it goes off.
std::shared_ptr<AnimatorController> Backdrop() {
  auto c = std::make_shared<AnimatorController>();
  AnimatorControllerParameter visible;
  visible.name = "Visible";
  visible.type = AnimatorControllerParameterType::Bool;
  c->parameters = {visible};
  c->states.resize(2);
  c->states[0].name = "Hidden";
  c->states[1].name = "Shown";
  c->transitions.resize(2);
  // Transitions find their states and parameter by name, so these strings must match the ones set
  // above.
  c->transitions[0].from = "Hidden";
  c->transitions[0].to = "Shown";
  c->transitions[0].conditions = {{"Visible", AnimatorConditionMode::If, 0}};
  c->transitions[1].from = "Shown";
  c->transitions[1].to = "Hidden";
  c->transitions[1].conditions = {{"Visible", AnimatorConditionMode::IfNot, 0}};
  return c;
}

TEST(BackgroundTest, VisibilityGoesThroughTheAnimatorsParameter) {
  Time::Reset();
  Scene scene;
  GameObject* go = scene.CreateGameObject("Background");
  auto* anim = go->AddComponent<Animator>();
  anim->controller = Backdrop();
  auto* background = go->AddComponent<Background>();
  background->anim = anim;
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hidden");

  background->SetVisible(true);
  EXPECT_TRUE(anim->GetBool("Visible"));
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Shown");

  background->Toggle();
  EXPECT_FALSE(anim->GetBool("Visible"));
  scene.Frame(0.02f);
  EXPECT_EQ(anim->GetCurrentStateName(), "Hidden");
  background->Toggle();
  // The parameter flips at once, with no frame needed; only the state waits for the next one.
  EXPECT_TRUE(anim->GetBool("Visible"));

  background->anim = nullptr;  // no animator: nothing to drive
  background->SetVisible(false);
  // Nothing is left to compare: both calls pass by returning without an animator.
  background->Toggle();
}

}  // namespace
