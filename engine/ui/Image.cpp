#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {

void Image::Fields(Archive& ar) {
  Graphic::Fields(ar);
  ar("sprite", sprite);
  ar("imageType", type);  // "type" names the component in scene data
  ar("fillMethod", fillMethod);
  ar("fillOrigin", fillOrigin);
  ar("fillAmount", fillAmount);
}

void Image::PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const {
  Color32 c = VertexColor(modulate);
  mesh.texture = sprite;
  Vector2 lo = r.min(), hi = r.max(), uvLo{0, 0}, uvHi{1, 1};
  if (type == Type::Filled) {
    float f = std::clamp(fillAmount, 0.0f, 1.0f);  // NaN fails both tests and draws nothing
    if (!(f > 0)) return;
    int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    if (fillOrigin == 0) {
      hi[axis] = lo[axis] + (hi[axis] - lo[axis]) * f;
      uvHi[axis] = f;
    } else {
      lo[axis] = hi[axis] - (hi[axis] - lo[axis]) * f;
      uvLo[axis] = 1 - f;
    }
  }
  mesh.AddQuad(lo, hi, uvLo, uvHi, c);
}

VERMELO_COMPONENT(Engine::UI::Image, "Image");

}  // namespace Engine::UI
