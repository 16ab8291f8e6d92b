/*
 * Builds simple meshes and reshapes existing ones. Box is made of flat grids, while the round
 * shapes describe an outline of radius and height and hand it to Lathe, which sweeps it about the
 * y axis and works out the normals. Transform, Append and Subdivide change a mesh in place and
 * finish by marking its geometry dirty. Triangles run counter-clockwise seen from outside, which
 * for Lathe depends on the outline's direction.
 */
#include "engine/render/MeshBuilder.h"

#include <cmath>
#include <map>
#include <utility>

namespace Engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Adds a flat patch spanned by u and v from origin, cut into div x div cells. The two must not be
// parallel, as their cross product is the normal, and div must be at least 1.
void Grid(Mesh& m, const Vector3& origin, const Vector3& u, const Vector3& v, int div) {
  uint32_t base = uint32_t(m.vertices.size());
  Vector3 n = glm::normalize(glm::cross(u, v));
  for (int j = 0; j <= div; ++j)
    for (int i = 0; i <= div; ++i) {
      m.vertices.push_back(origin + u * (float(i) / float(div)) + v * (float(j) / float(div)));
      m.normals.push_back(n);
    }
  uint32_t row = uint32_t(div + 1);
  for (int j = 0; j < div; ++j)
    for (int i = 0; i < div; ++i) {
      // With div 2 a row has 3 vertices, so the cell at i = 1, j = 1 has corners base + 4, 5, 7
      // and 8 and gives triangles 4, 5, 7 and 5, 8, 7.
      uint32_t a = base + uint32_t(j) * row + uint32_t(i);
      // Counter-clockwise seen from the outside: n = u x v.
      m.triangles.insert(m.triangles.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
    }
}

}  // namespace

// The profile holds (radius, height) points and must run upwards, with a bottom cap going out from
// the axis and a top cap coming back to it; the other direction turns the faces inside out.
std::shared_ptr<Mesh> MeshBuilder::Lathe(const std::vector<Vector2>& profile, int segments) {
  auto m = std::make_shared<Mesh>();
  // One column more than segments: the last lies where the first does, with vertices of its own.
  uint32_t cols = uint32_t(segments + 1);
  for (const Vector2& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * float(s) / float(segments);
      m->vertices.push_back({p.x * std::cos(a), p.y, p.x * std::sin(a)});
    }
  for (uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      uint32_t a = r * cols + s, b = a + cols;
      // Counter-clockwise seen from outside the surface.
      m->triangles.insert(m->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  m->RecalculateNormals();
  return m;
}

std::shared_ptr<Mesh> MeshBuilder::UVSphere(float radius, int rings, int segments) {
  rings = rings < 2 ? 2 : rings;
  segments = segments < 3 ? 3 : segments;
  std::vector<Vector2> profile;
  // From the south pole up, as Lathe needs. With 4 rings the heights are -radius, -0.71 radius, 0,
  // 0.71 radius and radius.
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * float(r) / float(rings);
    bool pole = r == 0 || r == rings;  // sin(pi) is not exactly 0 in floats
    profile.push_back({pole ? 0.0f : radius * std::sin(t), -radius * std::cos(t)});
  }
  auto m = Lathe(profile, segments);
  // Exact normals for a sphere.
  for (size_t i = 0; i < m->vertices.size(); ++i) {
    float len = glm::length(m->vertices[i]);
    m->normals[i] = len > 0 ? m->vertices[i] / len : Vector3(0, 1, 0);
  }
  return m;
}

std::shared_ptr<Mesh> MeshBuilder::Box(const Vector3& size, int divisions, bool bottom) {
  divisions = divisions < 1 ? 1 : divisions;
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  Vector3 x(size.x, 0, 0), y(0, size.y, 0), z(0, 0, size.z);
  // Each face has its own vertices, so normals stay flat and edges sharp; u and v are chosen so
  // that u x v points outwards.
  Grid(*m, {-h.x, -h.y, h.z}, x, y, divisions);    // +z
  Grid(*m, {h.x, -h.y, -h.z}, -x, y, divisions);   // -z
  Grid(*m, {h.x, -h.y, h.z}, -z, y, divisions);    // +x
  Grid(*m, {-h.x, -h.y, -h.z}, z, y, divisions);   // -x
  Grid(*m, {-h.x, h.y, h.z}, x, -z, divisions);    // +y
  if (bottom) Grid(*m, {-h.x, -h.y, -h.z}, x, z, divisions);  // -y
  return m;
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float height, int segments, int rings,
                                            bool bottom, bool top) {
  rings = rings < 1 ? 1 : rings;
  std::vector<Vector2> profile;
  // With 4 rings the caps get 3 steps, at 0, 1/3 and 2/3 of the radius; the wall's end point
  // supplies the full radius, so cap and wall share the rim vertices.
  int capRings = rings / 2 + 1;
  if (bottom)
    for (int c = 0; c < capRings; ++c) profile.push_back({radius * float(c) / float(capRings), 0});
  for (int r = 0; r <= rings; ++r) profile.push_back({radius, height * float(r) / float(rings)});
  if (top)
    for (int c = capRings - 1; c >= 0; --c) profile.push_back({radius * float(c) / float(capRings), height});
  return Lathe(profile, segments < 3 ? 3 : segments);
}

std::shared_ptr<Mesh> MeshBuilder::Cone(float radius, float height, int segments, int rings, bool bottom) {
  rings = rings < 1 ? 1 : rings;
  std::vector<Vector2> profile;
  int capRings = rings / 2 + 1;
  if (bottom)
    for (int c = 0; c < capRings; ++c) profile.push_back({radius * float(c) / float(capRings), 0});
  for (int r = 0; r <= rings; ++r) {
    float t = float(r) / float(rings);
    profile.push_back({radius * (1 - t), height * t});
  }
  return Lathe(profile, segments < 3 ? 3 : segments);
}

void MeshBuilder::Transform(Mesh& mesh, const Vector3& position, const Quaternion& rotation,
                            const Vector3& scale) {
  for (auto& v : mesh.vertices) v = position + rotation * (v * scale);
  for (auto& n : mesh.normals) {
    // Dividing by the scale keeps normals perpendicular to a stretched surface, where multiplying
    // would tilt them; no scale component may be 0.
    Vector3 t = rotation * (n / scale);
    float len = glm::length(t);
    n = len > 0 ? t / len : n;
  }
  mesh.MarkGeometryDirty();
}

void MeshBuilder::Append(Mesh& mesh, const Mesh& other) {
  uint32_t base = uint32_t(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), other.vertices.begin(), other.vertices.end());
  mesh.normals.insert(mesh.normals.end(), other.normals.begin(), other.normals.end());
  for (uint32_t i : other.triangles) mesh.triangles.push_back(base + i);
  if (!other.colors32.empty() || !mesh.colors32.empty()) {
    // base is still the old vertex count. If 4 uncoloured vertices get 3 coloured ones appended, 4
    // zero colours are filled in first so that colours and vertices stay in step.
    mesh.colors32.resize(base, Color32(0, 0, 0, 0));
    if (other.colors32.empty())
      mesh.colors32.resize(mesh.vertices.size(), Color32(0, 0, 0, 0));
    else
      mesh.colors32.insert(mesh.colors32.end(), other.colors32.begin(), other.colors32.end());
  }
  mesh.MarkGeometryDirty();
}

void MeshBuilder::Subdivide(Mesh& mesh, float maxEdge) {
  if (!(maxEdge > 0)) return;
  const float limit2 = maxEdge * maxEdge;
  const bool withNormals = mesh.normals.size() == mesh.vertices.size();
  const bool withColors = mesh.colors32.size() == mesh.vertices.size();
  auto tooLong = [&](uint32_t a, uint32_t b) {
    Vector3 d = mesh.vertices[a] - mesh.vertices[b];
    return glm::dot(d, d) > limit2;
  };
  // Repeats until a pass splits nothing: with maxEdge 0.3 an edge of length 1 becomes 0.5, then
  // 0.25. Both triangles on a shared edge judge it by the same two vertices, so they split alike
  // and no gap opens.
  for (bool splitAny = true; splitAny;) {
    splitAny = false;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
    // One midpoint per edge, whichever triangle asks first; (a + b) / 2 is the same bits from
    // either end, so duplicated seam vertices split to the same point too.
    auto midpoint = [&](uint32_t a, uint32_t b) {
      auto key = std::minmax(a, b);
      auto [it, added] = midpoints.try_emplace({key.first, key.second}, uint32_t(mesh.vertices.size()));
      if (added) {
        mesh.vertices.push_back((mesh.vertices[a] + mesh.vertices[b]) * 0.5f);
        if (withNormals) {
          Vector3 n = mesh.normals[a] + mesh.normals[b];
          float len = glm::length(n);
          // Opposite normals cancel out, and then a's is kept.
          mesh.normals.push_back(len > 1e-6f ? n / len : mesh.normals[a]);
        }
        if (withColors) {
          const Color32 ca = mesh.colors32[a], cb = mesh.colors32[b];
          mesh.colors32.push_back(Color32(uint8_t((ca.r + cb.r) / 2), uint8_t((ca.g + cb.g) / 2),
                                          uint8_t((ca.b + cb.b) / 2), uint8_t((ca.a + cb.a) / 2)));
        }
      }
      return it->second;
    };
    std::vector<uint32_t> out;
    out.reserve(mesh.triangles.size() * 2);
    auto emit = [&](uint32_t a, uint32_t b, uint32_t c) { out.insert(out.end(), {a, b, c}); };
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
      uint32_t v[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
      bool split[3] = {tooLong(v[0], v[1]), tooLong(v[1], v[2]), tooLong(v[2], v[0])};
      int count = int(split[0]) + int(split[1]) + int(split[2]);
      if (count == 0) {
        emit(v[0], v[1], v[2]);
        continue;
      }
      splitAny = true;
      if (count == 3) {
        uint32_t ab = midpoint(v[0], v[1]), bc = midpoint(v[1], v[2]), ca = midpoint(v[2], v[0]);
        emit(v[0], ab, ca);
        emit(ab, v[1], bc);
        emit(ca, bc, v[2]);
        emit(ab, bc, ca);
        continue;
      }
      // Turn the triangle so that its split edges come first: a-b (and b-c).
      int r = 0;
      // Turning keeps the winding. With two split edges the unsplit one must end up as c-a: if
      // that is v0-v1, r is 1 and a, b, c are v1, v2, v0.
      if (count == 1) r = split[0] ? 0 : split[1] ? 1 : 2;
      else r = !split[2] ? 0 : !split[0] ? 1 : 2;
      uint32_t a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
      uint32_t ab = midpoint(a, b);
      if (count == 1) {
        emit(a, ab, c);
        emit(ab, b, c);
        continue;
      }
      uint32_t bc = midpoint(b, c);
      emit(ab, b, bc);
      // The quad a, ab, bc, c is cut along its shorter diagonal.
      Vector3 d1 = mesh.vertices[a] - mesh.vertices[bc], d2 = mesh.vertices[ab] - mesh.vertices[c];
      if (glm::dot(d1, d1) <= glm::dot(d2, d2)) {
        emit(a, ab, bc);
        emit(a, bc, c);
      } else {
        emit(a, ab, c);
        emit(ab, bc, c);
      }
    }
    mesh.triangles = std::move(out);
  }
  mesh.MarkGeometryDirty();
}

}  // namespace Engine
