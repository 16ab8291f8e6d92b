#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputBlockerMarker.h"

namespace Engine::UI {

namespace {


template <class H>
GameObject* HandlerObject(GameObject* go) {
  H* h = EventSystem::FindHandler<H>(go);
  return h ? dynamic_cast<Component*>(h)->gameObject() : nullptr;
}

// The handler on exactly this object (drag events stay with the object that took the drag).
template <class H>
H* HandlerOn(GameObject* go) {
  if (!go || !go->activeInHierarchy()) return nullptr;
  for (auto& c : go->Components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) return h;
  return nullptr;
}

}  // namespace

void EventSystem::Fields(Archive& ar) { ar("dragThreshold", dragThreshold); }

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) {
  std::vector<RaycastResult> hits;
  auto canvases = Canvas::SortedCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    Vector2 p = canvas->ScreenToCanvas(screenPosition);
    auto graphics = canvas->GraphicsInDrawOrder();
    for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
      if (!(*g)->raycastTarget) continue;
      if (!CanvasGroup::Resolve((*g)->gameObject()).blocksRaycasts) continue;
      if (!(*g)->Raycast(p)) continue;
      hits.push_back({*g, (*g)->gameObject(), canvas, p});
    }
  }
  return hits;
}

bool EventSystem::IsPointerOverBlocker(Vector2 screenPosition) {
  // Every hit counts, not only the top one: a label over a button still belongs to the button.
  // A control is anything that takes a press, a click or a drag (buttons, toggles, input
  // fields, scroll views), at the hit element or above it: the picture inside a toggle is
  // part of the toggle.
  for (const RaycastResult& hit : RaycastAll(screenPosition)) {
    GameObject* go = hit.gameObject;
    if (go->GetComponent<Button>() || go->GetComponent<InputBlockerMarker>()) return true;
    if (FindHandler<IPointerClickHandler>(go) || FindHandler<IPointerDownHandler>(go) ||
        FindHandler<IBeginDragHandler>(go) || FindHandler<IDragHandler>(go))
      return true;
  }
  return false;
}

void EventSystem::Update() {
  Process(Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::pointerPosition());
  if (Input::mouseScrollDelta() != Vector2(0, 0)) Scroll(Input::pointerPosition(), Input::mouseScrollDelta());
}

void EventSystem::Scroll(Vector2 position, Vector2 notches) {
  // The wheel goes to what is under the pointer, whether it is held or not.
  auto hits = RaycastAll(position);
  if (hits.empty()) return;
  IScrollHandler* handler = FindHandler<IScrollHandler>(hits.front().gameObject);
  if (!handler) return;
  PointerEventData e = data;
  e.position = position;
  e.pointerCurrentRaycast = hits.front();
  e.scrollDelta = notches;
  handler->OnScroll(e);
}

void EventSystem::OnDisable() { CancelPointer(); }

void EventSystem::Process(bool down, bool held, bool up, Vector2 position) {
  if (down) {
    if (pressed) Release(lastPosition);
    Press(position);
  } else if (held && pressed) {
    Move(position);
  }
  if (up && pressed) {
    Move(position);
    Release(position);
  } else if (!held && !up && pressed) {
    CancelPointer();  // the pointer went away without a release (input reset)
  }
}

void EventSystem::Press(Vector2 position) {
  auto hits = RaycastAll(position);
  data = PointerEventData{};
  data.position = data.pressPosition = position;
  if (!hits.empty()) data.pointerCurrentRaycast = data.pointerPressRaycast = hits.front();
  data.eligibleForClick = true;
  pressed = true;
  lastPosition = position;

  GameObject* target = data.pointerCurrentRaycast.gameObject;
  data.pointerDrag = HandlerObject<IDragHandler>(target);
  GameObject* pressObject = nullptr;
  if (auto* h = FindHandler<IPointerDownHandler>(target)) {
    pressObject = dynamic_cast<Component*>(h)->gameObject();
    h->OnPointerDown(data);
  }
  if (!pressObject) pressObject = HandlerObject<IPointerClickHandler>(target);
  data.pointerPress = pressObject;
}

void EventSystem::Move(Vector2 position) {
  data.delta = position - lastPosition;
  data.position = position;
  lastPosition = position;
  if (data.delta != Vector2(0, 0)) {
    auto hits = RaycastAll(position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  }
  GameObject* drag = data.pointerDrag;
  if (!drag) return;
  if (!data.dragging && glm::length(position - data.pressPosition) >= dragThreshold) {
    data.dragging = true;
    if (auto* h = HandlerOn<IBeginDragHandler>(drag)) h->OnBeginDrag(data);
    if (data.pointerPress.get() != drag) {
      // The drag belongs to someone else (a scroll view behind a button): the press is over.
      if (auto* h = HandlerOn<IPointerUpHandler>(data.pointerPress)) h->OnPointerUp(data);
      data.eligibleForClick = false;
      data.pointerPress = nullptr;
    }
  }
  if (data.dragging && data.delta != Vector2(0, 0))
    if (auto* h = HandlerOn<IDragHandler>(data.pointerDrag)) h->OnDrag(data);
}

void EventSystem::Release(Vector2 position) {
  data.position = position;
  auto hits = RaycastAll(position);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  GameObject* press = data.pointerPress;
  if (press) {
    Ref<GameObject> under = data.pointerCurrentRaycast.gameObject;  // the up handler may remove it
    if (auto* h = HandlerOn<IPointerUpHandler>(press)) h->OnPointerUp(data);
    GameObject* clickUnder = HandlerObject<IPointerClickHandler>(under.get());
    if (data.eligibleForClick && clickUnder && clickUnder == data.pointerPress.get()) {
      data.clickCount = 1;
      if (auto* h = HandlerOn<IPointerClickHandler>(clickUnder)) h->OnPointerClick(data);
    }
  }
  if (data.dragging)
    if (auto* h = HandlerOn<IEndDragHandler>(data.pointerDrag)) h->OnEndDrag(data);
  data.dragging = false;
  data.pointerPress = nullptr;
  data.pointerDrag = nullptr;
  pressed = false;
}

void EventSystem::CancelPointer() {
  if (!pressed) return;
  if (auto* h = HandlerOn<IPointerUpHandler>(data.pointerPress)) h->OnPointerUp(data);
  if (data.dragging)
    if (auto* h = HandlerOn<IEndDragHandler>(data.pointerDrag)) h->OnEndDrag(data);
  data = PointerEventData{};
  pressed = false;
}

VERMELO_COMPONENT(Engine::UI::EventSystem, "EventSystem");

}  // namespace Engine::UI
