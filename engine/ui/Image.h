#pragma once
// A picture or a plain colour filling the element's rectangle. Filled images show only
// fillAmount of it, from one edge, which is how gauges are drawn.
#include <string>

#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image : public Graphic {
public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical };

  std::string sprite;  // texture resource name; empty draws the plain colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0 fills from the left (bottom), 1 from the right (top)
  float fillAmount = 1;

  void Fields(Archive& ar) override;

protected:
  void PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const override;
};

}  // namespace Engine::UI
