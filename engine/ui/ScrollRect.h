#pragma once
// A scroll view: dragging moves the content inside the viewport along the allowed axes; on
// release it glides on with its velocity, slowing by decelerationRate per second. Clamped
// content never leaves the viewport; elastic content may be pulled past the edge with
// growing resistance and springs back. The mouse wheel scrolls it too. Positions are in the
// content parent's units.
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // none: its own rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  float scrollSensitivity = 1;      // content parent units per wheel notch
  Event<Vector2> onValueChanged;    // the normalized position

  Vector2 velocity{0, 0};  // content parent units per second

  void Fields(Archive& ar) override;

  // 0 at the left (bottom) end, 1 at the right (top) end, per axis.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition({v, normalizedPosition().y}); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition({normalizedPosition().x, v}); }
  void StopMovement() { velocity = {0, 0}; }
  bool isDragging() const { return dragging; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  // A wheel notch moves the content by scrollSensitivity, gliding there (a jump without
  // inertia).
  void OnScroll(PointerEventData& e) override;

protected:
  void LateUpdate() override;
  void OnDisable() override;

private:
  Rect ViewRect() const;
  Vector2 ParentScale() const;  // canvas pixels per content parent unit
  // How far (canvas pixels) the content must move to be back inside, if moved by `delta`.
  Vector2 CalculateOffset(Vector2 deltaCanvas) const;
  void SetContentPosition(Vector2 position);
  void StepWheel(float dt);
  Vector2 PointerCanvas(const PointerEventData& e) const;

  bool dragging = false;
  Vector2 pointerStart{0, 0};
  Vector2 contentStart{0, 0};
  Vector2 previousPosition{0, 0};
  bool hasPrevious = false;
  Vector2 wheelPending{0, 0};  // what the wheel asked for and the content has not moved yet
};

}  // namespace Engine::UI
