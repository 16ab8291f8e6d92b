/*
 * Draws a texture as one quad over the element's rectangle, with uvRect choosing the part shown
 * and the modulated colour carried on the vertices.
 */
#include "engine/ui/RawImage.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::UI {

void RawImage::Fields(Archive& ar) {
  Graphic::Fields(ar);
  ar("texture", texture);
  ar("uvRect", uvRect);
}

void RawImage::PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const {
  Color32 c = VertexColor(modulate);
  mesh.textureAsset = texture;
  mesh.AddQuad(r.min(), r.max(), uvRect.min(), uvRect.max(), c);
}

VERMELO_COMPONENT(Engine::UI::RawImage, "RawImage");

}  // namespace Engine::UI
