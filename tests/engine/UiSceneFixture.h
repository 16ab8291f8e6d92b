#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

// A scene with input, an event system and one 800x600 canvas; boxes are placed by their
// bottom-left corner in canvas pixels.
struct UiScene : ::testing::Test {
  UiScene() {
    Engine::Time::Reset();
    Engine::Screen::SetSize(800, 600);
    Engine::Input::Reset();
    Engine::Input::Attach(scene);
    scene.CreateGameObject("EventSystem")->AddComponent<Engine::UI::EventSystem>();
    canvas = Engine::UI::CreateUIObject("Canvas")->AddComponent<Engine::UI::Canvas>();
  }
  ~UiScene() override {
    Engine::Input::Reset();
    Engine::Screen::Reset();
  }
  // Anchored at the parent's bottom-left corner, so nested boxes use the parent's corner.
  Engine::GameObject* Box(const std::string& name, Engine::UI::Rect r, Engine::Transform* parent = nullptr) {
    auto* go = Engine::UI::CreateUIObject(name, parent ? parent : canvas->transform());
    auto* rt = static_cast<Engine::UI::RectTransform*>(go->transform());
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = r.size();
    rt->anchoredPosition = r.min();
    return go;
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }

  Engine::Scene scene;
  Engine::UI::Canvas* canvas = nullptr;
};
