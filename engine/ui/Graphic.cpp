/*
 * Turns an element's rectangle into coloured quads for the renderer and tests pointer positions
 * against that same rectangle. BuildMesh gathers the placement and the fade, then leaves the
 * geometry to PopulateMesh, which derived classes may override. Without a RectTransform the mesh
 * is empty and no ray hits.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/Archive.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasGroup.h"

namespace Engine::UI {

void UIMesh::AddQuad(Vector2 lo, Vector2 hi, Vector2 uvLo, Vector2 uvHi, Color32 c) {
  // Taken before the corners are added, so a second quad gets base 4 and indices 4, 5, 6, 4, 6, 7.
  auto base = uint32_t(vertices.size());
  vertices.push_back({{lo.x, lo.y}, {uvLo.x, uvLo.y}, c});
  vertices.push_back({{hi.x, lo.y}, {uvHi.x, uvLo.y}, c});
  vertices.push_back({{hi.x, hi.y}, {uvHi.x, uvHi.y}, c});
  vertices.push_back({{lo.x, hi.y}, {uvLo.x, uvHi.y}, c});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

void Graphic::Fields(Archive& ar) {
  ar("color", color);
  ar("raycastTarget", raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

Canvas* Graphic::canvas() const {
  auto* rt = rectTransform();
  return rt ? rt->canvas() : nullptr;
}

UIMesh Graphic::BuildMesh() const {
  UIMesh mesh;
  auto* rt = rectTransform();
  if (!rt) return mesh;
  // The fade goes into a copy; written to the tint itself, it would compound with every build.
  Color modulate = tint;
  modulate.a *= CanvasGroup::Resolve(gameObject()).alpha;
  PopulateMesh(mesh, rt->CanvasRect(), modulate);
  return mesh;
}

bool Graphic::Raycast(Vector2 canvasPoint) const {
  auto* rt = rectTransform();
  return rt && rt->CanvasRect().Contains(canvasPoint);
}

void Graphic::PopulateMesh(UIMesh& mesh, const Rect& r, const Color& modulate) const {
  mesh.AddQuad(r.min(), r.max(), {0, 0}, {1, 1}, VertexColor(modulate));
}

}  // namespace Engine::UI
