#pragma once
// A picture or a plain colour filling the element's rectangle. Filled images show only
// fillAmount of it, from one edge, which is how gauges are drawn. Sliced images keep the
// picture's border (rounded corners, rims) at its own size and stretch only the middle, so
// one small picture serves panels and buttons of every size.
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image : public Graphic {
public:
  enum class Type { Simple, Filled, Sliced };
  enum class FillMethod { Horizontal, Vertical };

  std::string sprite;  // texture resource name; empty draws the plain colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0 fills from the left (bottom), 1 from the right (top)
  float fillAmount = 1;
  // Sliced: width of the picture's fixed edge in texture pixels, and canvas pixels drawn per
  // texture pixel there. A rectangle too small for both edges shrinks them to fit.
  float sliceBorder = 0;
  float borderScale = 1;

  void Fields(Archive& ar) override;

protected:
  void PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const override;
};

}  // namespace Engine::UI
