/*
 * Moves a content rectangle within a view by dragging, by the wheel, and by a glide or spring
 * after release. The drag handlers work around the dragging flag, which holds off the wheel and
 * the glide; OnScroll adds to wheelPending, which StepWheel spends. LateUpdate measures the drag's
 * speed into velocity and later glides with it. CalculateOffset works in canvas pixels while
 * anchoredPosition and velocity are in the content parent's units, so callers convert with
 * ParentScale. These moves end in SetContentPosition, which raises onValueChanged.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

namespace {

// Resistance past the edge: the further out, the less the content follows the pointer.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  // For a pull of 100 in a view of 200: 100 * 0.55 / 200 + 1 = 1.275, and (1 - 1 / 1.275) * 200 is
  // about 43. The result stays below viewSize however far the pull goes.
  return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) and stays between 0 and 1 for long frames too, so a large dt cannot throw
  // the spring outwards.
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  if ((target - current > 0) == (out > target)) {  // never overshoot
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

}  // namespace

void ScrollRect::Fields(Archive& ar) {
  ar("content", content);
  ar("viewport", viewport);
  ar("horizontal", horizontal);
  ar("vertical", vertical);
  ar("movementType", movementType);
  ar("elasticity", elasticity);
  ar("inertia", inertia);
  ar("decelerationRate", decelerationRate);
  ar("scrollSensitivity", scrollSensitivity);
  ar("onValueChanged", onValueChanged);
}

Rect ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.get()) return v->CanvasRect();
  auto* own = dynamic_cast<RectTransform*>(transform());
  return own ? own->CanvasRect() : Rect{};
}

Vector2 ScrollRect::ParentScale() const {
  auto* p = content ? dynamic_cast<RectTransform*>(content->parent()) : nullptr;
  Vector2 s = p ? p->CanvasScale() : Vector2(1, 1);
  // Callers divide by this, so a zero scale is replaced by 1.
  return {s.x != 0 ? s.x : 1.0f, s.y != 0 ? s.y : 1.0f};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  if (!content || movementType == MovementType::Unrestricted) return offset;
  Rect view = ViewRect();
  Rect c = content->CanvasRect();
  Vector2 pivot = content->pivot;
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0 ? !horizontal : !vertical) continue;
    float lo = c.min()[axis] + delta[axis], hi = c.max()[axis] + delta[axis];
    float excess = view.size()[axis] - (hi - lo);
    if (excess > 0) {  // content smaller than the view: it rests where its pivot puts it
      // The range is widened to the size of the view. With a view of 200 and content of 120 the
      // excess is 80: pivot 1 rests the content at the upper end, pivot 0.5 in the middle.
      lo -= excess * pivot[axis];
      hi += excess * (1 - pivot[axis]);
    }
    // With a view from 0 to 200 and content from 0 to 500, a delta of 30 puts lo at 30, so the
    // offset is -30. Content that covers the view gets 0.
    if (lo > view.min()[axis]) offset[axis] = view.min()[axis] - lo;
    else if (hi < view.max()[axis]) offset[axis] = view.max()[axis] - hi;
  }
  return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
  if (!content) return;
  if (!horizontal) position.x = content->anchoredPosition.x;
  if (!vertical) position.y = content->anchoredPosition.y;
  // Keeps onValueChanged quiet when nothing moved, for example when clamped content is pushed
  // against its end.
  if (position == content->anchoredPosition) return;
  content->anchoredPosition = position;
  onValueChanged.Invoke(normalizedPosition());
}

Vector2 ScrollRect::PointerCanvas(const PointerEventData& e) const {
  Canvas* c = content ? content->canvas() : nullptr;
  return c ? c->ScreenToCanvas(e.position) : e.position;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  dragging = true;
  velocity = {0, 0};
  wheelPending = {0, 0};
  // From where the finger went down, so the content stays under it once the drag starts.
  PointerEventData atPress = e;
  atPress.position = e.pressPosition;
  pointerStart = PointerCanvas(atPress);
  contentStart = content->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging || !isActiveAndEnabled() || !content) return;
  Vector2 scale = ParentScale();
  Vector2 position = contentStart + (PointerCanvas(e) - pointerStart) / scale;
  // CalculateOffset starts from where the content is now, so it is given the difference to the
  // wanted position, not the position itself.
  Vector2 offset = CalculateOffset((position - content->anchoredPosition) * scale) / scale;
  position += offset;  // back to the edge; elastic content then gives way past it
  if (movementType == MovementType::Elastic) {
    Rect view = ViewRect();
    // offset points back inside, so taking the resistance away from it moves the content out
    // again: a pull of 100 pixels in a view of 200 leaves it about 43 past the edge.
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0)
        position[axis] -= RubberDelta(offset[axis] * scale[axis], view.size()[axis]) / scale[axis];
  }
  SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content || dragging) return;
  // The wheel turned away from the player shows what is above: the content moves down.
  Vector2 move{horizontal ? -e.scrollDelta.x : 0.0f, vertical ? -e.scrollDelta.y : 0.0f};
  if (!vertical && horizontal && move.x == 0) move.x = e.scrollDelta.y;  // a plain wheel on a row
  move *= scrollSensitivity;
  // Tested before anything is stored, since a NaN in wheelPending would spread into the content's
  // position.
  if (!std::isfinite(move.x) || !std::isfinite(move.y)) return;
  velocity = {0, 0};  // the wheel takes over from a glide
  for (int axis = 0; axis < 2; ++axis)
    if (wheelPending[axis] * move[axis] < 0) wheelPending[axis] = 0;  // turned back
  wheelPending += move;
  // So large a time step makes the share in StepWheel 1, and the whole request is spent at once.
  if (!inertia) StepWheel(1e9f);
}

// Covers most of what the wheel asked in a fifth of a second, whatever the frame rate, and
// all of it in the end; clamped content stops at its end.
void ScrollRect::StepWheel(float dt) {
  if (wheelPending == Vector2(0, 0) || !content) return;
  // After 0.2 seconds 1% is left. A frame of 0.02 seconds takes 1 - 0.01^0.1, about 0.37, and ten
  // of them also leave 1%.
  const float share = 1 - std::pow(0.01f, std::min(dt, 1e3f) / 0.2f);
  Vector2 step = wheelPending * share;
  // Shares of a remainder would go on shrinking without end, so the last half unit is taken whole.
  for (int axis = 0; axis < 2; ++axis)
    if (std::abs(wheelPending[axis] - step[axis]) < 0.5f) step[axis] = wheelPending[axis];
  wheelPending -= step;
  Vector2 scale = ParentScale();
  Vector2 position = content->anchoredPosition + step;
  // Elastic content is held at the edge here as well: the wheel does not stretch it, and what is
  // left of the request is dropped there.
  if (movementType != MovementType::Unrestricted) {
    Vector2 back = CalculateOffset((position - content->anchoredPosition) * scale) / scale;
    for (int axis = 0; axis < 2; ++axis)
      if (back[axis] != 0) wheelPending[axis] = 0;
    position += back;
  }
  SetContentPosition(position);
}

void ScrollRect::OnDisable() {
  dragging = false;
  velocity = {0, 0};
  wheelPending = {0, 0};
  // The content may be moved while this is disabled; without the reset the next drag could measure
  // that jump as speed.
  hasPrevious = false;
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  float dt = Time::unscaledDeltaTime();
  if (!dragging && dt > 0) StepWheel(dt);
  Vector2 scale = ParentScale();
  Vector2 offset = CalculateOffset({0, 0}) / scale;
  if (!dragging && dt > 0 && (offset != Vector2(0, 0) || velocity != Vector2(0, 0))) {
    Vector2 position = content->anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float v = velocity[axis];
        // The spring's target is the nearest place inside, position plus offset. Below one unit
        // per second its velocity is set to 0, so that it comes to rest.
        position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], v, elasticity, dt);
        if (std::abs(v) < 1) v = 0;
        velocity[axis] = v;
      } else if (inertia) {
        // The power makes the slowing independent of the frame rate: at a rate of 0.135, half a
        // second keeps 0.135^0.5, about 0.37 of the speed, in however many frames.
        velocity[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity[axis]) < 1) velocity[axis] = 0;
        position[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      Vector2 back = CalculateOffset((position - content->anchoredPosition) * scale) / scale;
      for (int axis = 0; axis < 2; ++axis)
        if (back[axis] != 0) velocity[axis] = 0;  // hit the end: stop there
      position += back;
    }
    SetContentPosition(position);
  }
  if (dragging && inertia && dt > 0 && hasPrevious) {
    // Velocity follows the measured speed by a tenfold share of dt: a frame of 0.02 seconds takes
    // 20% of the difference, one of 0.1 or longer takes it all. Holding still before release
    // therefore lets the glide fade.
    Vector2 now = (content->anchoredPosition - previousPosition) / dt;
    velocity = velocity + (now - velocity) * std::min(1.0f, dt * 10);
  }
  previousPosition = content->anchoredPosition;
  hasPrevious = true;
}

Vector2 ScrollRect::normalizedPosition() const {
  Vector2 out{0, 0};
  if (!content) return out;
  Rect view = ViewRect(), c = content->CanvasRect();
  for (int axis = 0; axis < 2; ++axis) {
    // Content that fits the view has no range to divide by, so the result is just 0 or 1, by the
    // side its lower edge lies on.
    float range = c.size()[axis] - view.size()[axis];
    if (range > 0) out[axis] = (view.min()[axis] - c.min()[axis]) / range;
    else out[axis] = view.min()[axis] > c.min()[axis] ? 1.0f : 0.0f;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  if (!content) return;
  Rect view = ViewRect(), c = content->CanvasRect();
  Vector2 scale = ParentScale();
  Vector2 position = content->anchoredPosition;
  for (int axis = 0; axis < 2; ++axis) {
    float range = c.size()[axis] - view.size()[axis];
    if (range <= 0 || !std::isfinite(value[axis])) continue;
    // Reverses normalizedPosition: with a view from 0 to 200, content of 500 and a value of 0.2,
    // the range is 300 and the content's lower edge goes to -60; reading back gives 60 / 300 =
    // 0.2.
    float wantedMin = view.min()[axis] - value[axis] * range;
    position[axis] += (wantedMin - c.min()[axis]) / scale[axis];
  }
  velocity = {0, 0};
  SetContentPosition(position);
}

VERMELO_COMPONENT(Engine::UI::ScrollRect, "ScrollRect");

}  // namespace Engine::UI
