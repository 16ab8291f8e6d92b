#pragma once
// Routes the primary pointer to the interface each frame: finds the top-most element under it
// (higher canvas sort order first, then later in the hierarchy on top) and delivers press,
// release, click and drag to the handlers at or above it. A drag starts once the pointer has
// moved dragThreshold pixels while held; a drag taken by another object than the one pressed
// (a scroll view behind a button) cancels the click. The mouse wheel goes to the scroll handler
// at or above the top-most element under the pointer.
#include <vector>

#include "engine/scene/UniqueInstance.h"
#include "engine/ui/PointerEvents.h"

namespace Engine::UI {

class EventSystem : public UniqueInstance<EventSystem> {
public:
  float dragThreshold = 10;  // screen pixels

  void Fields(Archive& ar) override;

  // Elements under a screen position that take rays, top-most first. Elements in a branch
  // whose canvas group does not block rays are skipped.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
  // Whether a touch at this position belongs to the interface: some hit element is (or is part
  // of) a control that takes presses, clicks or drags, or carries an input-blocker marker.
  static bool IsPointerOverBlocker(Vector2 screenPosition);

  // The handler of type H at or above `go` (enabled components of active objects), or null.
  template <class H>
  static H* FindHandler(GameObject* go);

  bool IsPointerPressed() const { return pressed; }
  const PointerEventData& pointerData() const { return data; }

  // The frame's pointer work; Update calls it with the sampled input.
  void Process(bool down, bool held, bool up, Vector2 position);
  // The wheel turned by `notches` with the pointer at `position`.
  void Scroll(Vector2 position, Vector2 notches);

protected:
  void Update() override;
  void OnDisable() override;

private:
  void Press(Vector2 position);
  void Move(Vector2 position);
  void Release(Vector2 position);
  void CancelPointer();

  PointerEventData data;
  bool pressed = false;
  Vector2 lastPosition{0, 0};
};

}  // namespace Engine::UI

#include "engine/scene/GameObject.h"

namespace Engine::UI {

template <class H>
H* EventSystem::FindHandler(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->Components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->isActiveAndEnabled()) return h;
  }
  return nullptr;
}

}  // namespace Engine::UI
