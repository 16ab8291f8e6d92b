/*
 * Checks that a press reaches the click listeners only when the button is interactable, enabled
 * and active in its hierarchy. The first case meets all three conditions and each other case
 * breaks just one, so a failure points at the condition that was missed.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"

namespace {

TEST(ButtonTest, PressClicksOnlyAnInteractableRunningButton) {
  struct Case {
    bool interactable, enabled, active;
    int clicks;
  };
  for (const Case& c : {Case{true, true, true, 1}, Case{false, true, true, 0},
                        Case{true, false, true, 0}, Case{true, true, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.interactable << c.enabled << c.active);
    Engine::Time::Reset();
    // A new scene per case keeps switched-off objects from carrying over.
    Engine::Scene scene;
    auto* parent = scene.CreateGameObject("Panel");
    auto* button = scene.CreateGameObject("Button", parent->transform())->AddComponent<Engine::UI::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->interactable = c.interactable;
    button->SetEnabled(c.enabled);
    parent->SetActive(c.active);  // inactive through its parent
    button->Press();
    EXPECT_EQ(clicks, c.clicks);
  }
}

}  // namespace
