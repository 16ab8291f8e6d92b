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
  // After writing colors32 in place: all of them changed.
  void MarkColorsDirty() {
    wholeColorsDirty = true;
    ++colorVersion;
  }
  // ...or only the vertices [first, first + count) did: noted now, shown at the next
  // ColorsChanged(). The renderer then sends only the noted parts, in chunks of kColorChunk
  // vertices (past half of the array, all of it: one call costs no more than many).
  static constexpr size_t kColorChunk = 16;
  void NoteColorsDirty(size_t first, size_t count) {
    if (wholeColorsDirty || count == 0) return;
    NoteColorChunks(first / kColorChunk, (first + count - 1) / kColorChunk, first + count);
  }
  // The same for listed chunks (index i covers vertices [i * kColorChunk, (i + 1) * kColorChunk)).
  void NoteColorChunksDirty(const uint32_t* chunks, size_t count);
  void ColorsChanged() { ++colorVersion; }
  void MarkGeometryDirty() {
    ++geometryVersion;
    MarkColorsDirty();
  }
  uint64_t ColorVersion() const { return colorVersion; }
  uint64_t GeometryVersion() const { return geometryVersion; }

  // For the renderer: what changed since it last took the colours (at ColorsTakenAt()).
  bool ColorsWhollyDirty() const { return wholeColorsDirty; }
  uint64_t ColorsTakenAt() const { return colorsTakenAt; }
  std::vector<uint32_t>& DirtyColorChunks() { return dirtyChunks; }
  void ColorsTaken();

  void RecalculateNormals();
  Bounds bounds() const;
  // A copy with its own arrays (paint surfaces paint their own copy).
  std::shared_ptr<Mesh> Clone() const;
  // Puts old vertex `order[i]` at place i (order is a permutation of the vertices) and renumbers
  // the triangles to match: the same faces, drawn the same, in another vertex order. Returns
  // false, changing nothing, when `order` is not a permutation.
  bool ReorderVertices(const std::vector<uint32_t>& order);

private:
  void NoteColorChunks(size_t first, size_t last, size_t end);
  bool SizeChunks();

  uint64_t colorVersion = 1;
  uint64_t geometryVersion = 1;
  uint64_t colorsTakenAt = 0;
  bool wholeColorsDirty = true;
  std::vector<uint8_t> chunkDirty;     // one flag per chunk
  std::vector<uint32_t> dirtyChunks;  // the flagged ones, in the order noted
};

}  // namespace Engine
