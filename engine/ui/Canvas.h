#pragma once
// A screen-space overlay the interface is drawn on. Its area is the screen divided by the scale
// factor ("canvas pixels"); with a reference resolution set, the scale factor follows the screen
// size instead (blending between matching the width and the height), so layouts made for one
// resolution fill others. Canvases draw in sort order (higher on top), equal orders in the
// order they were enabled.
#include <vector>

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UIMesh.h"

namespace Engine::UI {

class Graphic;
class RectTransform;

class Canvas : public Component {
public:
  int sortingOrder = 0;
  float scaleFactor = 1;           // used while referenceResolution is unset
  Vector2 referenceResolution{0, 0};
  float matchWidthOrHeight = 0;    // 0 matches the width, 1 the height

  ~Canvas() override;
  void Fields(Archive& ar) override;

  // Screen pixels per canvas pixel.
  float EffectiveScaleFactor() const;
  Vector2 size() const;  // in canvas pixels
  // Not inside another canvas (a nested canvas is drawn as part of its root).
  bool isRootCanvas() const;
  Vector2 ScreenToCanvas(Vector2 screen) const { return screen / EffectiveScaleFactor(); }

  // The graphics to draw, back to front: active and enabled ones, parents before children,
  // siblings in order.
  std::vector<Graphic*> GraphicsInDrawOrder() const;

  // Root canvases that are active and enabled, back to front.
  static std::vector<Canvas*> SortedCanvases();

  // Sets the canvas's own rectangle to cover the canvas area (its rectangle calls this).
  void FitRect(RectTransform& rt) const;

protected:
  void OnEnable() override;
  void OnDisable() override;
  // Keeps every element's localPosition in step with its anchored position.
  void LateUpdate() override;

private:
  long long enableOrder = 0;
  // The last factor worked out and what it came from: every element's layout asks for it.
  struct ScaleMemo {
    int width = -1, height = -1;
    float scaleFactor = 0, match = 0;
    Vector2 reference{0, 0};
    float factor = 1;
  };
  mutable ScaleMemo scaleMemo;
};

// Everything the interface draws this frame, back to front, with the factor that turns canvas
// pixels into screen pixels.
struct UIDrawItem {
  const Canvas* canvas = nullptr;
  const Graphic* graphic = nullptr;
  float scaleFactor = 1;
  UIMesh mesh;
};
std::vector<UIDrawItem> CollectUIDrawList();

}  // namespace Engine::UI
