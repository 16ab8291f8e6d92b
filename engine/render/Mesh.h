#pragma once
// Mesh data: positions, normals, triangles and per-vertex colours. The renderer uploads what
// changed: writing colours (SetColors32) marks the colours dirty for the GPU.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/base/Color.h"
#include "engine/base/Math.h"

namespace Engine {

struct Bounds {
  Vector3 min{0, 0, 0}, max{0, 0, 0};
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
};

class Mesh : public Asset {
public:
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<uint32_t> triangles;  // three indices per triangle
  std::vector<Color32> colors32;    // empty or one per vertex
  // The base colour of the material a model file draws this mesh with (glTF's default white
  // when it names none, and for meshes that come from no model file).
  Color materialColor = Color::White();

  // Record fields: small meshes written inline in data (big ones come from glTF files).
  void Fields(Archive& ar) override;

  int vertexCount() const { return int(vertices.size()); }
  void SetColors32(const std::vector<Color32>& c) {
    colors32 = c;
    MarkColorsDirty();
  }
  // After writing colors32 in place.
  void MarkColorsDirty() { ++colorVersion; }
  void MarkGeometryDirty() {
    ++geometryVersion;
    ++colorVersion;
  }
  uint64_t ColorVersion() const { return colorVersion; }
  uint64_t GeometryVersion() const { return geometryVersion; }

  void RecalculateNormals();
  Bounds bounds() const;
  // A copy with its own arrays (paint surfaces paint their own copy).
  std::shared_ptr<Mesh> Clone() const;
  // Puts old vertex `order[i]` at place i (order is a permutation of the vertices) and renumbers
  // the triangles to match: the same faces, drawn the same, in another vertex order. Returns
  // false, changing nothing, when `order` is not a permutation.
  bool ReorderVertices(const std::vector<uint32_t>& order);

private:
  uint64_t colorVersion = 1;
  uint64_t geometryVersion = 1;
};

}  // namespace Engine
