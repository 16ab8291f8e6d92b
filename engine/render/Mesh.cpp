/*
 * Loads and checks mesh data, derives normals and bounds, and tracks which vertex colours changed.
 * Writers note chunks of colours, which gather in a flag array and a list without duplicates until
 * more than half would be listed; then one flag stands for the whole array. ColorsTaken empties
 * that record and stores the version it was taken at, so it belongs after the changes have been
 * read.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/assets/Archive.h"

namespace Engine {

VERMELO_ASSET(Mesh, "Mesh");

void Mesh::Fields(Archive& ar) {
  ar("vertices", vertices);
  ar("normals", normals);
  ar("triangles", triangles);
  ar("colors32", colors32);
  if (ar.IsReading()) {
    for (uint32_t i : triangles)
      if (i >= vertices.size()) ar.Fail(ar.MemberPath("triangles"), "index " + std::to_string(i) + " is past the last vertex");
    if (triangles.size() % 3 != 0) ar.Fail(ar.MemberPath("triangles"), "the index count is not a multiple of 3");
    if (!colors32.empty() && colors32.size() != vertices.size())
      ar.Fail(ar.MemberPath("colors32"), "one colour per vertex is needed");
    // Missing normals, or a count that does not match the vertices, are replaced by computed ones.
    if (normals.size() != vertices.size()) RecalculateNormals();
    MarkGeometryDirty();
  }
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
    // The cross product's length is twice the triangle's area, so larger faces weigh more in the
    // shared vertex normal.
    Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    // A vertex in no triangle, or whose faces cancel out, gets an upward normal instead of a
    // division by zero.
    n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  }
}

Bounds Mesh::bounds() const {
  Bounds b;
  if (vertices.empty()) return b;
  b.min = b.max = vertices[0];
  for (auto& v : vertices) {
    b.min = glm::min(b.min, v);
    b.max = glm::max(b.max, v);
  }
  return b;
}

std::shared_ptr<Mesh> Mesh::Clone() const {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->vertices = vertices;
  m->normals = normals;
  m->triangles = triangles;
  m->colors32 = colors32;
  m->materialColor = materialColor;
  return m;
}

bool Mesh::SizeChunks() {
  const size_t n = colors32.size();
  if (n != vertices.size()) return false;
  // Rounded up: 40 colours make (40 + 15) / 16 = 3 chunks, the last one part full.
  const size_t chunks = (n + kColorChunk - 1) / kColorChunk;
  if (chunkDirty.size() != chunks) {
    // Once per mesh (or per size): the lists never grow past this again.
    chunkDirty.assign(chunks, 0);
    dirtyChunks.clear();
    dirtyChunks.reserve(chunks / 2 + 1);
  }
  return true;
}

void Mesh::NoteColorChunks(size_t first, size_t last, size_t end) {
  if (end > colors32.size() || !SizeChunks()) {
    wholeColorsDirty = true;
    return;
  }
  // With 3 chunks half is 2, so a third distinct chunk turns the note into the whole array.
  const size_t half = (chunkDirty.size() + 1) / 2;
  for (size_t c = first; c <= last; ++c)
    if (!chunkDirty[c]) {
      if (dirtyChunks.size() >= half) {
        wholeColorsDirty = true;
        return;
      }
      chunkDirty[c] = 1;
      dirtyChunks.push_back(uint32_t(c));
    }
}

void Mesh::NoteColorChunksDirty(const uint32_t* chunks, size_t count) {
  if (wholeColorsDirty || count == 0) return;
  if (!SizeChunks()) {
    wholeColorsDirty = true;
    return;
  }
  const size_t total = chunkDirty.size(), half = (total + 1) / 2;
  for (size_t k = 0; k < count; ++k) {
    const uint32_t c = chunks[k];
    if (c >= total) {
      wholeColorsDirty = true;
      return;
    }
    if (!chunkDirty[c]) {
      if (dirtyChunks.size() >= half) {
        wholeColorsDirty = true;
        return;
      }
      chunkDirty[c] = 1;
      dirtyChunks.push_back(c);
    }
  }
}

void Mesh::ColorsTaken() {
  // Only listed chunks have their flag set, so clearing those is enough.
  for (uint32_t c : dirtyChunks) chunkDirty[c] = 0;
  dirtyChunks.clear();
  wholeColorsDirty = false;
  colorsTakenAt = colorVersion;
}

bool Mesh::ReorderVertices(const std::vector<uint32_t>& order) {
  const size_t n = vertices.size();
  if (order.size() != n) return false;
  // The inverse of order, where UINT32_MAX marks a vertex not yet placed and so exposes
  // duplicates. For order {2, 0, 1} it becomes {1, 2, 0}, and a triangle 0, 1, 2 is renumbered 1,
  // 2, 0.
  std::vector<uint32_t> placeOf(n, UINT32_MAX);
  for (size_t i = 0; i < n; ++i) {
    if (order[i] >= n || placeOf[order[i]] != UINT32_MAX) return false;
    placeOf[order[i]] = uint32_t(i);
  }
  auto permute = [&](auto& a) {
    if (a.size() != n) return;  // absent or broken: left as it was
    std::remove_reference_t<decltype(a)> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = a[order[i]];
    a = std::move(out);
  };
  permute(vertices);
  permute(normals);
  permute(colors32);
  // An index past the vertices stays past them: the renderer still refuses the mesh.
  for (uint32_t& t : triangles)
    if (t < n) t = placeOf[t];
  MarkGeometryDirty();
  return true;
}

}  // namespace Engine
