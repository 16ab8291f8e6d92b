/*
 * Drives UI controls by injecting pointer events and running scene frames in between, so that the
 * game's own input handling reacts to them. Tap and ScrollIntoView work out positions from the
 * current layout, inject at those pixels and let WaitFor step the scene until the result is there.
 * Time moves on just through these calls, so nothing on the screen changes between them.
 */
#include "app/UiPilot.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using Engine::Input;
using Engine::Vector2;
using Engine::UI::Button;
using Engine::UI::RectTransform;

void UiPilot::Frame() { scene.Frame(dt); }

// Tests before each frame and once more after the last: a condition that already holds costs no
// frame, and a limit of 60 gives up to 61 tests. `ready` may therefore run many times.
bool UiPilot::WaitFor(const std::function<bool()>& ready, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (ready()) return true;
    Frame();
  }
  return ready();
}

// Canvas units times the canvas scale give pixels: a centre at (100, 50) with scale 2 is at (200,
// 100) on the screen. Without a canvas the scale is 1.
Vector2 UiPilot::ScreenCenter(const RectTransform& rect) {
  Engine::UI::Canvas* canvas = rect.canvas();
  float scale = canvas ? canvas->EffectiveScaleFactor() : 1.0f;
  return rect.CanvasRect().center() * scale;
}

namespace {

// Climbs from the hit object to its ancestors, because a touch on a button often lands on a child
// such as its label.
bool IsUnder(Engine::GameObject* hit, Engine::GameObject* root) {
  for (Engine::Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

RectTransform* RectOf(Engine::GameObject* go) { return dynamic_cast<RectTransform*>(go->transform()); }

}  // namespace

bool UiPilot::Reachable(const Button& button) {
  Engine::GameObject* go = button.gameObject();
  if (!go->activeInHierarchy() || !button.IsInteractable()) return false;
  RectTransform* rect = RectOf(go);
  if (!rect) return false;
  auto hits = Engine::UI::EventSystem::RaycastAll(ScreenCenter(*rect));
  // Just the front hit counts: a panel lying over the button comes first in the list and makes it
  // unreachable.
  return !hits.empty() && IsUnder(hits.front().gameObject, go);
}

bool UiPilot::Tap(Button* button, int maxWaitFrames, std::string& error) {
  if (!button) {
    error = "no such button";
    return false;
  }
  if (!WaitFor([&] { return Reachable(*button); }, maxWaitFrames)) {
    error = "the button \"" + button->gameObject()->name + "\" cannot be reached (hidden, covered or not interactable)";
    return false;
  }
  // Read after the wait, since a show animation may have moved the button meanwhile. The frame
  // between press and release lets the game see them as two separate events.
  Vector2 at = ScreenCenter(*RectOf(button->gameObject()));
  Input::InjectPointerDown(at);
  Frame();
  Input::InjectPointerUp(at);
  Frame();
  return true;
}

// Measures, drags and measures again, for at most 60 strokes. `element` must stay alive
// throughout, as frames run between the measurements.
bool UiPilot::ScrollIntoView(Engine::UI::ScrollRect* scroll, const RectTransform& element, std::string& error) {
  if (!scroll) {
    error = "no scroll view";
    return false;
  }
  RectTransform* view = scroll->viewport ? scroll->viewport.get() : RectOf(scroll->gameObject());
  if (!view) {
    error = "the scroll view has no rectangle";
    return false;
  }
  constexpr int kStrokes = 60, kStrokeFrames = 12;
  float lastY = 0;
  for (int stroke = 0; stroke < kStrokes; ++stroke) {
    Vector2 centre = ScreenCenter(*view);
    const float scale = view->canvas() ? view->canvas()->EffectiveScaleFactor() : 1.0f;
    const float half = view->CanvasRect().height * scale / 2;
    const float elementHalf = element.CanvasRect().height * scale / 2;
    const float y = ScreenCenter(element).y;
    const float offset = y - centre.y;
    // In view: whole inside the viewport, or at least its centre in the middle half of it
    // for an element taller than that. An element the list cannot bring further (at either
    // end) counts once its centre is inside.
    if (std::abs(offset) + elementHalf <= half || std::abs(offset) <= half * 0.5f) return true;
    // Less than a pixel of movement since the last stroke means the list is at its end.
    if (stroke > 0 && std::abs(y - lastY) < 1.0f && std::abs(offset) < half) return true;
    lastY = y;
    // A finger moving up pulls the list up and brings lower elements into view.
    float strokeLength = std::min(std::abs(offset), half * 0.8f) * (offset < 0 ? 1.0f : -1.0f);
    Vector2 from{centre.x, centre.y - strokeLength / 2};
    Input::InjectPointerDown(from);
    Frame();
    for (int i = 1; i <= kStrokeFrames; ++i) {
      Input::InjectPointerMove(from + Vector2{0, strokeLength * float(i) / kStrokeFrames});
      Frame();
    }
    // Hold still before lifting, so the list does not fling past the element.
    for (int i = 0; i < 6; ++i) {
      Input::InjectPointerMove(from + Vector2{0, strokeLength});
      Frame();
    }
    Input::InjectPointerUp(from + Vector2{0, strokeLength});
    Frame();
    // The next round measures positions afresh, so the list should be at rest by then; if it is
    // still moving after 240 frames, the loop goes on anyway.
    WaitFor([&] { return glm::length(scroll->velocity) < 1.0f; }, 240);
  }
  error = "the element \"" + element.gameObject()->name + "\" never came into view";
  return false;
}

// Inactive buttons are found too, so Tap can wait for one to show. Of several with the same name,
// the first is returned.
Button* UiPilot::FindButton(Engine::GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  for (Button* b : root->GetComponentsInChildren<Button>(true))
    if (b->gameObject()->name == name) return b;
  return nullptr;
}
