/*
 * Works out where an interface element lies by climbing its parents and carrying a frame (parent
 * rectangle, origin and scale) back down. ParentFrame does the recursion, RectIn sizes the element
 * in that frame and PlaceIn puts its pivot there. PlaceIn runs Sync first, so even const queries
 * may write localPosition and anchoredPosition. Frames are not kept between queries, so each query
 * repeats the climb.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace Engine::UI {

void Rect::Fields(Archive& ar) {
  ar("x", x);
  ar("y", y);
  ar("width", width);
  ar("height", height);
}

void RectTransform::Fields(Archive& ar) {
  Transform::Fields(ar);
  ar("anchorMin", anchorMin);
  ar("anchorMax", anchorMax);
  ar("pivot", pivot);
  ar("sizeDelta", sizeDelta);
  ar("anchoredPosition", anchoredPosition);
  if (ar.IsReading()) {
    synced = false;
    SyncPosition();  // code reading localPosition before any layout sees the loaded place
  }
}

RectTransform::Frame RectTransform::ParentFrame() const {
  auto* parentRect = dynamic_cast<const RectTransform*>(parent());
  Canvas* own = gameObject()->GetComponent<Canvas>();
  if (own && own->isRootCanvas()) own->FitRect(const_cast<RectTransform&>(*this));
  if (!parentRect || (own && own->isRootCanvas())) {
    // Outside any rectangle: the canvas area (or the screen), origin at its centre.
    Canvas* c = canvas();
    Vector2 size = c ? c->size() : Vector2(float(Screen::width()), float(Screen::height()));
    // An 800 x 600 area gives a rectangle from (-400, -300) to (400, 300) with its origin at (400,
    // 300), which puts canvas (0, 0) in the bottom-left corner.
    return {{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, size * 0.5f, {1, 1}};
  }
  const Frame above = parentRect->ParentFrame();
  Frame f;
  f.rect = parentRect->RectIn(above);
  parentRect->PlaceIn(above, f.origin, f.scale);
  return f;
}

Vector2 RectTransform::AnchorReference(const Rect& p) const {
  Vector2 lo = p.min() + anchorMin * p.size();
  Vector2 hi = p.min() + anchorMax * p.size();
  // With anchors 0 and 1 in a parent from -400 to 400, a pivot of 0.25 gives -400 + 800 * 0.25 =
  // -200.
  return lo + (hi - lo) * pivot;
}

void RectTransform::Sync(const Rect& parentRect) const {
  auto* self = const_cast<RectTransform*>(this);
  Vector2 ref = AnchorReference(parentRect);
  Vector2 local(localPosition.x, localPosition.y);
  // localPosition wins only if it alone changed since the last sync; if both changed,
  // anchoredPosition does. A resized parent changes neither, so the offset stays and localPosition
  // is worked out anew.
  if (synced && anchoredPosition == syncedAnchored && local != syncedLocal)
    self->anchoredPosition = local - ref;  // someone moved localPosition
  self->localPosition.x = ref.x + anchoredPosition.x;
  self->localPosition.y = ref.y + anchoredPosition.y;
  syncedAnchored = anchoredPosition;
  syncedLocal = Vector2(localPosition.x, localPosition.y);
  synced = true;
}

Rect RectTransform::RectIn(const Frame& f) const {
  Vector2 size = (anchorMax - anchorMin) * f.rect.size() + sizeDelta;
  // Anchors 0 to 1 in an 800 wide parent with sizeDelta -20 give a width of 780, and a pivot of
  // 0.5 starts it at -390.
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::PlaceIn(const Frame& f, Vector2& origin, Vector2& scale) const {
  Sync(f.rect);
  origin = f.origin + f.scale * Vector2(localPosition.x, localPosition.y);
  scale = f.scale * Vector2(localScale.x, localScale.y);
}

Rect RectTransform::rect() const { return RectIn(ParentFrame()); }

void RectTransform::Placement(Vector2& origin, Vector2& scale) const { PlaceIn(ParentFrame(), origin, scale); }

Vector2 RectTransform::CanvasOrigin() const {
  Vector2 o, s;
  Placement(o, s);
  return o;
}

Vector2 RectTransform::CanvasScale() const {
  Vector2 o, s;
  Placement(o, s);
  return s;
}

Rect RectTransform::CanvasRect() const {
  const Frame f = ParentFrame();
  Vector2 o, s;
  PlaceIn(f, o, s);
  Rect r = RectIn(f);
  Vector2 a = o + s * r.min(), b = o + s * r.max();
  // A negative scale swaps the corners, so they are sorted again.
  Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 RectTransform::CanvasToLocal(Vector2 p) const {
  Vector2 o, s;
  Placement(o, s);
  return {s.x != 0 ? (p.x - o.x) / s.x : 0.0f, s.y != 0 ? (p.y - o.y) / s.y : 0.0f};
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  for (Transform* t = const_cast<RectTransform*>(this); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Frame f = ParentFrame();
  float span = (anchorMax[axis] - anchorMin[axis]) * f.rect.size()[axis];
  // For a width of 300 with anchors spanning an 800 wide parent, sizeDelta becomes 300 - 800 =
  // -500.
  sizeDelta[axis] = size - span;
}

GameObject* CreateUIObject(const std::string& name, Transform* parent) {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  return scene->CreateGameObject(name, parent, std::make_shared<RectTransform>());
}

VERMELO_COMPONENT(Engine::UI::RectTransform, "RectTransform");

}  // namespace Engine::UI
