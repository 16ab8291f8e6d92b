#pragma once
// What an interface element hands the renderer: triangles in canvas pixels (origin at the
// canvas's bottom-left corner), each vertex with a texture coordinate and a colour, drawn with
// one texture. The renderer maps canvas pixels to the screen with the canvas's scale factor.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace Engine {
class Asset;
}

namespace Engine::UI {

class GlyphAtlas;

struct UIVertex {
  Vector2 position{0, 0};  // canvas pixels
  Vector2 uv{0, 0};
  Color32 color{255, 255, 255, 255};
};

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, counter-clockwise
  // Which picture the triangles sample; none of the three means a plain white texture.
  std::string texture;                      // a texture by resource name (image sprites)
  std::shared_ptr<Asset> textureAsset;      // a texture object (raw images: render targets)
  const GlyphAtlas* atlas = nullptr;        // text: the shared glyph atlas (alpha only)

  bool empty() const { return indices.empty(); }
  // Corners min/max in canvas pixels, uv the same way round.
  void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color32 color);
};

}  // namespace Engine::UI
