#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/assets/Archive.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {

void Image::Fields(Archive& ar) {
  Graphic::Fields(ar);
  ar("sprite", sprite);
  ar("imageType", type);  // "type" names the component in scene data
  ar("fillMethod", fillMethod);
  ar("fillOrigin", fillOrigin);
  ar("fillAmount", fillAmount);
  ar("sliceBorder", sliceBorder);
  ar("borderScale", borderScale);
}

namespace {

// Three spans per axis: edge, stretched middle, edge. Positions and texture coordinates.
struct Slices {
  float pos[4];
  float uv[4];
};

Slices SliceAxis(float lo, float hi, float border, float scale, int texSide) {
  float size = hi - lo;
  float edge = std::max(0.0f, std::min(border, texSide * 0.5f));
  float drawn = edge * std::max(0.0f, scale);
  if (drawn * 2 > size) drawn = std::max(0.0f, size) * 0.5f;  // both edges meet, no middle
  float uvEdge = texSide > 0 ? edge / float(texSide) : 0;
  return {{lo, lo + drawn, hi - drawn, hi}, {0, uvEdge, 1 - uvEdge, 1}};
}

}  // namespace

void Image::PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const {
  Color32 c = VertexColor(modulate);
  mesh.texture = sprite;
  Vector2 lo = r.min(), hi = r.max(), uvLo{0, 0}, uvHi{1, 1};
  if (type == Type::Sliced && !sprite.empty() && sliceBorder > 0 && std::isfinite(sliceBorder) &&
      std::isfinite(borderScale)) {
    // The picture's size decides where its edges end; a missing one draws as a plain quad.
    if (std::shared_ptr<Texture2D> tex = Texture2D::LoadResource(sprite)) {
      Slices sx = SliceAxis(lo.x, hi.x, sliceBorder, borderScale, tex->width());
      Slices sy = SliceAxis(lo.y, hi.y, sliceBorder, borderScale, tex->height());
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
          if (!(sx.pos[i + 1] > sx.pos[i]) || !(sy.pos[j + 1] > sy.pos[j])) continue;
          mesh.AddQuad({sx.pos[i], sy.pos[j]}, {sx.pos[i + 1], sy.pos[j + 1]}, {sx.uv[i], sy.uv[j]},
                       {sx.uv[i + 1], sy.uv[j + 1]}, c);
        }
      return;
    }
  }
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
