/*
 * Works out how large each canvas is in its own units and in what order everything on screen is
 * drawn. Enabled canvases register in a shared list; CollectUIDrawList sorts the root ones, walks
 * each hierarchy for active graphics and builds their meshes. The scale factor ties this together:
 * it sets the canvas size and travels with each draw item.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/platform/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
struct Registry {
  // Plain pointers that own nothing, so a canvas must take itself out when disabled or destroyed.
  std::vector<Canvas*> enabled;
  long long nextOrder = 1;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

Canvas::~Canvas() { std::erase(R().enabled, this); }

void Canvas::Fields(Archive& ar) {
  ar("sortingOrder", sortingOrder);
  ar("scaleFactor", scaleFactor);
  ar("referenceResolution", referenceResolution);
  ar("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::OnEnable() {
  // Renewed on each enable, so a canvas switched off and on again moves above others with the same
  // sorting order.
  enableOrder = R().nextOrder++;
  // Code reads the canvas's size delta as its size (aligning to world points) from the start.
  if (auto* rt = dynamic_cast<RectTransform*>(transform()); rt && isRootCanvas()) FitRect(*rt);
  if (std::find(R().enabled.begin(), R().enabled.end(), this) == R().enabled.end())
    R().enabled.push_back(this);
}

void Canvas::OnDisable() { std::erase(R().enabled, this); }

void Canvas::LateUpdate() {
  if (!isRootCanvas()) return;
  gameObject()->VisitHierarchy(false, [](const GameObject* go) {
    if (auto* rt = dynamic_cast<const RectTransform*>(go->transform())) rt->SyncPosition();
    return true;
  });
}

float Canvas::EffectiveScaleFactor() const {
  ScaleMemo& memo = scaleMemo;
  // The memo is keyed on every input of the calculation; a new input must be added here too, or a
  // stale factor would be returned.
  if (memo.width == Screen::width() && memo.height == Screen::height() && memo.scaleFactor == scaleFactor &&
      memo.reference == referenceResolution && memo.match == matchWidthOrHeight)
    return memo.factor;
  memo.width = Screen::width();
  memo.height = Screen::height();
  memo.scaleFactor = scaleFactor;
  memo.reference = referenceResolution;
  memo.match = matchWidthOrHeight;
  float s = scaleFactor;
  // Without a positive reference size in both directions, the plain scaleFactor is used.
  if (referenceResolution.x > 0 && referenceResolution.y > 0) {
    // Blend in log space so matching half width, half height treats shrink and growth alike.
    float w = std::log2(float(Screen::width()) / referenceResolution.x);
    float h = std::log2(float(Screen::height()) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For a 1600x450 screen and an 800x900 reference, w is 1 and h is -1. A match of 0.5 gives 1 +
    // (-2) * 0.5 = 0, so the factor is 1: double width and half height cancel out.
    s = std::exp2(w + (h - w) * m);
  }
  // A screen side of 0 makes s either 0 or NaN, and both fail this test.
  memo.factor = s > 1e-4f && std::isfinite(s) ? s : 1.0f;  // a zero factor would make the canvas infinite
  return memo.factor;
}

// The screen in canvas units: 1920 pixels at a factor of 2 are 960 units wide.
Vector2 Canvas::size() const {
  float s = EffectiveScaleFactor();
  return {float(Screen::width()) / s, float(Screen::height()) / s};
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so the canvas does not find itself.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::FitRect(RectTransform& rt) const {
  rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = size();
  rt.anchoredPosition = {0, 0};
  rt.localScale = {1, 1, 1};
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  if (!isActiveAndEnabled()) return out;
  gameObject()->VisitHierarchy(false, [&](const GameObject* go) {
    for (auto& c : go->Components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) out.push_back(g);
    return true;
  });
  return out;
}

std::vector<Canvas*> Canvas::SortedCanvases() {
  std::vector<Canvas*> out;
  // Nested canvases are left out because the walk from their root already gathers their graphics;
  // listing them would draw those twice.
  for (Canvas* c : R().enabled)
    if (c->isActiveAndEnabled() && !c->IsDestroyed() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableOrder < b->enableOrder;
  });
  return out;
}

// Items come out back to front: by canvas first, then by hierarchy order within it.
std::vector<UIDrawItem> CollectUIDrawList() {
  std::vector<UIDrawItem> items;
  for (Canvas* c : Canvas::SortedCanvases()) {
    float s = c->EffectiveScaleFactor();
    for (Graphic* g : c->GraphicsInDrawOrder()) {
      UIDrawItem item{c, g, s, g->BuildMesh()};
      // Graphics with nothing to draw are dropped here, so consumers get no empty meshes.
      if (!item.mesh.empty()) items.push_back(std::move(item));
    }
  }
  return items;
}

VERMELO_COMPONENT(Engine::UI::Canvas, "Canvas");

}  // namespace Engine::UI
