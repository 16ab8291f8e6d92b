#pragma once
// Base of everything the interface draws: a colour, whether it takes pointer rays, and the
// triangles it hands the renderer. Derived widgets fill PopulateMesh; elements that draw
// nothing but catch the pointer leave it empty.
#include "engine/base/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIMesh.h"

namespace Engine::UI {

class Canvas;

class Graphic : public Component {
public:
  Color color = Color::White();
  bool raycastTarget = true;
  // A run-time multiplier on the colour (button press tint, toggle check mark); not saved.
  Color tint = Color::White();

  void Fields(Archive& ar) override;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The triangles to draw now, in canvas pixels, with the colour, the tint and the canvas
  // groups' alpha applied. Empty for an element on a plain transform.
  UIMesh BuildMesh() const;

  // Whether a pointer at this canvas point hits the element (its rectangle by default).
  virtual bool Raycast(Vector2 canvasPoint) const;

protected:
  // Fills `mesh` for the rectangle `r` (canvas pixels). `modulate` is the tint with the canvas
  // groups' alpha, to be multiplied into every colour drawn.
  virtual void PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const;
  Color32 VertexColor(const Color& modulate) const { return (color * modulate).ToColor32(); }
};

}  // namespace Engine::UI
