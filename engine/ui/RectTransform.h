#pragma once
// The placement of an interface element inside its parent's rectangle: anchors (fractions of
// the parent's rectangle), a pivot (fraction of its own), a size beyond the anchors' span and
// an offset of the pivot from the anchors' reference point. Rectangles are in canvas pixels,
// origin at the canvas's bottom-left corner. Rotation is not taken into account; scale is.
//
// localPosition (x, y) and anchoredPosition describe the same place; whichever was written
// last wins when the rectangle is next worked out.
#include <string>

#include "engine/scene/Transform.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  bool operator==(const Rect&) const = default;
  void Fields(Archive& ar);
};

class RectTransform : public Transform {
public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector2 anchoredPosition{0, 0};

  void Fields(Archive& ar) override;

  // Own rectangle in local coordinates (the pivot at the origin).
  Rect rect() const;
  // Own rectangle in canvas pixels.
  Rect CanvasRect() const;
  // Where the local origin (the pivot) lands in canvas pixels and how much one local unit
  // measures there.
  Vector2 CanvasOrigin() const;
  Vector2 CanvasScale() const;
  // Canvas pixels to this element's local coordinates.
  Vector2 CanvasToLocal(Vector2 canvasPoint) const;

  // The root canvas this element is drawn on, or null.
  Canvas* canvas() const;

  // Brings localPosition up to date with anchoredPosition (or the other way round when
  // localPosition was written last). Rectangle queries do it; canvases do it every frame.
  void SyncPosition() const { Sync(ParentFrame().rect); }

  // Sets sizeDelta so the rectangle measures `size` along `axis` (0 = x, 1 = y).
  void SetSizeWithCurrentAnchors(int axis, float size);

private:
  struct Frame {
    Rect rect;        // parent rectangle in its local coordinates
    Vector2 origin;   // parent local origin in canvas pixels
    Vector2 scale;    // parent local unit in canvas pixels
  };
  Frame ParentFrame() const;
  void Placement(Vector2& origin, Vector2& scale) const;
  // Own rectangle, and own placement (after Sync), in the parent's frame `f`: one walk up the
  // hierarchy serves both (asking each of them separately doubles the walk at every level).
  Rect RectIn(const Frame& f) const;
  void PlaceIn(const Frame& f, Vector2& origin, Vector2& scale) const;
  // Brings anchoredPosition and localPosition into agreement with the parent's rectangle.
  void Sync(const Rect& parentRect) const;
  Vector2 AnchorReference(const Rect& parentRect) const;

  mutable Vector2 syncedLocal{0, 0};
  mutable Vector2 syncedAnchored{0, 0};
  mutable bool synced = false;
};

// A new scene object with a RectTransform under `parent`, in the current scene.
GameObject* CreateUIObject(const std::string& name, Transform* parent = nullptr);

}  // namespace Engine::UI
