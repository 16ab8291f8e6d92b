#pragma once
// Works the game's screens the way a player does: it looks for a control where it is drawn,
// waits until nothing covers it and it takes touches, and taps it through the same pointer
// input a finger gives; lists are dragged until the wanted element is in view. The autoplay
// uses it to go through the finish screen and the gallery between levels.
#include <functional>
#include <string>

#include "engine/base/Math.h"

namespace Engine {
class GameObject;
class Scene;
namespace UI {
class Button;
class RectTransform;
class ScrollRect;
}  // namespace UI
}  // namespace Engine

class UiPilot {
public:
  UiPilot(Engine::Scene& scene, float frameSeconds) : scene(scene), dt(frameSeconds) {}

  // Runs frames until `ready` holds; false when it still does not after `maxFrames`.
  bool WaitFor(const std::function<bool()>& ready, int maxFrames);
  // The centre of the element on the screen, in pixels from the bottom-left.
  static Engine::Vector2 ScreenCenter(const Engine::UI::RectTransform& rect);
  // Whether a touch at the button's centre would reach it: it is interactable, shown, and
  // the top-most element there belongs to it.
  static bool Reachable(const Engine::UI::Button& button);
  // Waits until the button can be reached (show animations run), then presses and releases
  // it over two frames. False, with `error` saying why, when it never becomes reachable.
  bool Tap(Engine::UI::Button* button, int maxWaitFrames, std::string& error);
  // Drags the scroll view a finger's stroke at a time until the element's centre lies in its
  // viewport, letting the list come to rest after each stroke.
  bool ScrollIntoView(Engine::UI::ScrollRect* scroll, const Engine::UI::RectTransform& element, std::string& error);

  // The button called `name` on or under `root`, or null.
  static Engine::UI::Button* FindButton(Engine::GameObject* root, const std::string& name);

private:
  void Frame();

  Engine::Scene& scene;
  float dt;
};
