#pragma once
// What the event system tells interface components about the pointer. A component takes an
// event by also deriving from the matching handler interface; the event goes to the nearest
// object at or above the hit element that has a handler for it.
#include "engine/base/Math.h"
#include "engine/scene/Object.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Graphic;
class Canvas;

struct RaycastResult {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  Canvas* canvas = nullptr;
  Vector2 canvasPosition{0, 0};
};

struct PointerEventData {
  Vector2 position{0, 0};       // screen pixels from the bottom-left
  Vector2 delta{0, 0};          // since the last frame
  Vector2 pressPosition{0, 0};
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  // Empty once their objects are gone (a handler may destroy what it stands on).
  Ref<GameObject> pointerPress;  // took the press (down handler, else click handler)
  Ref<GameObject> pointerDrag;   // takes the drag
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  Vector2 scrollDelta{0, 0};  // wheel notches of this frame (OnScroll)
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
// The mouse wheel over an element.
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace Engine::UI
