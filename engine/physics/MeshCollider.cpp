/*
 * Builds a Bullet triangle tree from a shared mesh. BuildShape copies the geometry into `out`,
 * indexes the usable triangles and wraps the tree in a scaled shape, while Params makes the mesh
 * pointer and its geometry version the key for rebuilding.
 */
#include "engine/physics/MeshCollider.h"

#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/physics/BulletGlue.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine {

VERMELO_COMPONENT(MeshCollider, "MeshCollider");

void MeshCollider::Fields(Archive& ar) {
  Collider::Fields(ar);
  ar("sharedMesh", sharedMesh);
}

Collider::ShapeParams MeshCollider::Params() const {
  ShapeParams p;
  p.source = sharedMesh.get();
  p.version = sharedMesh ? sharedMesh->GeometryVersion() : 0;
  return p;
}

bool MeshCollider::BuildShape(ColliderShape& out, const Vector3& scale) const {
  if (!sharedMesh) return false;
  // A flattened axis leaves nothing to hit, and Bullet divides rays by the scale.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(scale[i]) < 1e-6f) return false;
  const Mesh& mesh = *sharedMesh;
  const size_t n = mesh.vertices.size();
  std::vector<bool> finite(n);
  out.vertices.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    const Vector3& v = mesh.vertices[i];
    finite[i] = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    // Broken vertices are copied too, so the mesh's own indices stay right without renumbering.
    out.vertices.insert(out.vertices.end(), {v.x, v.y, v.z});
  }
  // Triangles that point outside the vertices (or at broken ones) are left out, not read.
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a >= n || b >= n || c >= n || !finite[a] || !finite[b] || !finite[c]) continue;
    out.indices.insert(out.indices.end(), {int(a), int(b), int(c)});
    // If triangle 1 of three is dropped, the map holds {0, 2}: Bullet's triangle 1 is the mesh's
    // triangle 2.
    out.triangleMap.push_back(int(t / 3));
  }
  if (out.triangleMap.empty()) return false;
  // Bullet keeps pointers into these vectors, not copies, so they must not change while the shape
  // lives.
  out.meshArray = std::make_unique<btTriangleIndexVertexArray>(
      int(out.triangleMap.size()), out.indices.data(), int(3 * sizeof(int)), int(n),
      out.vertices.data(), int(3 * sizeof(float)));
  // The flag asks for a quantized tree, which SweptSphereTouchesMesh needs.
  auto tree = std::make_unique<btBvhTriangleMeshShape>(out.meshArray.get(), true);
  out.shape = std::make_unique<btScaledBvhTriangleMeshShape>(tree.get(), ToBt(scale));
  // The scaled shape holds only a bare pointer to the tree, so `out` has to own it.
  out.inner = std::move(tree);
  return true;
}

}  // namespace Engine
