#pragma once
// Primitive meshes dense enough to paint: a splash paints a soft round spot only where there
// are vertices, so the tessellation is given by the caller. Used by the level builder and tests.
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace Engine {

class MeshBuilder {
public:
  // A sphere of `radius` with `rings` bands of latitude and `segments` of longitude.
  static std::shared_ptr<Mesh> UVSphere(float radius, int rings, int segments);
  // A box centred on the origin, each face a grid of `divisions` x `divisions` quads.
  // `bottom` false leaves out the face a part stands on: nobody can paint it.
  static std::shared_ptr<Mesh> Box(const Vector3& size, int divisions, bool bottom = true);
  // An upright cylinder (y axis) from y = 0 to `height`, capped, with `rings` bands.
  static std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments, int rings,
                                        bool bottom = true, bool top = true);
  // A cone from a base of `radius` at y = 0 to its tip at `height`.
  static std::shared_ptr<Mesh> Cone(float radius, float height, int segments, int rings, bool bottom = true);
  // A surface of revolution about y through a profile of (radius, height) points, bottom up.
  static std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments);
  // Moves, turns and scales every vertex (normals follow).
  static void Transform(Mesh& mesh, const Vector3& position, const Quaternion& rotation,
                        const Vector3& scale);
  // Appends `other` to `mesh`.
  static void Append(Mesh& mesh, const Mesh& other);
  // Splits triangles until no edge is longer than `maxEdge`, so a splash lands on enough
  // vertices to look round wherever it hits. Edges are split at their midpoints and shared by
  // both neighbours (no cracks); faces keep their winding; the result depends only on the input.
  static void Subdivide(Mesh& mesh, float maxEdge);
};

}  // namespace Engine
