/*
 * Turns 2D profiles, outlines and 3D paths into triangle meshes, and reworks meshes already built.
 * Profiles made by the point helpers go to Lathe, which also makes the torus and the disc;
 * outlines pass through insetting and ear clipping in ExtrudeApart to become flat caps and a rim.
 * Builders return a new mesh, while welding, smoothing, floor trimming and moving change the mesh
 * they are given. Builders leave doubled vertices at seams and between faces, so smoothing has to
 * come after welding, the order Puffed keeps. No state is held between calls, and the winding of
 * each triangle decides which way it faces.
 */
#include "tools/models/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "engine/render/MeshBuilder.h"

#include <glm/gtx/quaternion.hpp>

namespace LevelShapes {

using Engine::MeshBuilder;

// Lays out one row of vertices per profile point and one column per angle, then joins neighbouring
// rows with two triangles per cell. A bottom-up profile gives outward faces; running it the other
// way turns them round. Needs at least one segment.
std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments, float fromDeg, float toDeg,
                            const std::function<float(float)>& wave) {
  auto m = std::make_shared<Mesh>();
  // One column more than there are segments: on a full turn the first and last columns share their
  // places but not their indices, until Weld joins them.
  const uint32_t cols = uint32_t(segments + 1);
  // An exact comparison works for whole degrees such as 0 to 360 or -90 to 270, which floats hold
  // exactly.
  const bool full = toDeg - fromDeg == 360;
  for (const Vector2& p : profile)
    for (int s = 0; s <= segments; ++s) {
      // The last column of a full turn lands exactly on the first.
      float a = Radians(s == segments && full ? fromDeg : fromDeg + (toDeg - fromDeg) * float(s) / float(segments));
      // The wave scales the distance from the axis only, so heights stay those of the profile. On
      // a full turn the seam columns pass it the same angle, so even a wave that does not repeat
      // leaves no gap.
      float r = p.x * (wave ? wave(a) : 1.0f);
      m->vertices.push_back({r * std::cos(a), p.y, r * std::sin(a)});
    }
  for (uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      // `a` is on the lower row and `b` straight above it. With 8 segments a row holds 9 vertices,
      // so cell (r 1, s 2) starts at 11 and its `b` is 20.
      uint32_t a = r * cols + s, b = a + cols;
      m->triangles.insert(m->triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  m->RecalculateNormals();
  return m;
}

// Gives steps + 1 points, both ends included; `steps` must be at least 1.
std::vector<Vector2> Arc(float cx, float cy, float r, float deg0, float deg1, int steps) {
  std::vector<Vector2> out;
  for (int i = 0; i <= steps; ++i) {
    float t = Radians(deg0 + (deg1 - deg0) * float(i) / float(steps));
    float x = cx + r * std::cos(t);
    // A profile must not cross the axis, so negative radii become 0. Tiny ones snap to 0 as well:
    // the cosine of 90 degrees comes out near -4e-8 in floats, and a pole has to be a single
    // point.
    out.push_back({std::fabs(x) < 1e-5f ? 0.0f : std::max(x, 0.0f), cy + r * std::sin(t)});
  }
  return out;
}

// Each segment gives its start and n - 1 points between, and the last point is added once at the
// end, so 3 points with n = 4 make 9. Needs at least one point.
std::vector<Vector2> Dense(const std::vector<Vector2>& points, int n) {
  std::vector<Vector2> out;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    for (int k = 0; k < n; ++k) out.push_back(points[i] + (points[i + 1] - points[i]) * (float(k) / float(n)));
  out.push_back(points.back());
  return out;
}

// Drops the first point of `b` when it repeats the last of `a`, since a doubled point would give
// Lathe a band without height. Lines that do not meet are joined by a straight segment.
std::vector<Vector2> Join(std::vector<Vector2> a, const std::vector<Vector2>& b) {
  size_t skip = !a.empty() && !b.empty() && glm::length(a.back() - b.front()) < 1e-6f ? 1 : 0;
  a.insert(a.end(), b.begin() + long(skip), b.end());
  return a;
}

namespace {

// Positive when `b` turns counter-clockwise from `a`; the size is twice the area of the triangle
// they span.
float Cross(const Vector2& a, const Vector2& b) { return a.x * b.y - a.y * b.x; }

// For counter-clockwise triangles only. Points on an edge count as inside, so an ear cannot be cut
// through a vertex that lies on its border.
bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
}

// Ear clipping of a simple counter-clockwise polygon: triangles as index triples, each
// counter-clockwise.
std::vector<uint32_t> Triangulate(const std::vector<Vector2>& poly) {
  // `left` is the ring of corners not yet cut off, as indices into `poly`. Each cut removes one,
  // so a square gives {3, 0, 1} first and then {1, 2, 3}.
  std::vector<uint32_t> left(poly.size()), out;
  for (size_t i = 0; i < poly.size(); ++i) left[i] = uint32_t(i);
  while (left.size() > 3) {
    const size_t n = left.size();
    bool clipped = false;
    // The first pass takes only a properly convex corner with no other corner inside it. If there
    // is none, the second pass takes any corner that does not turn inwards, straight ones
    // included, so the ring keeps shrinking.
    for (int strict = 1; strict >= 0 && !clipped; --strict)
      for (size_t i = 0; i < n; ++i) {
        uint32_t a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
        float turn = Cross(poly[b] - poly[a], poly[c] - poly[b]);
        if (strict ? turn <= 1e-9f : turn < 0) continue;
        bool empty = true;
        // Corners at the same place as one of the ear's own do not block it; otherwise an outline
        // touching itself at a point could stop the clipping.
        for (uint32_t k : left)
          if (k != a && k != b && k != c && InTriangle(poly[k], poly[a], poly[b], poly[c]) && poly[k] != poly[a] &&
              poly[k] != poly[b] && poly[k] != poly[c]) {
            empty = false;
            break;
          }
        if (!empty && strict) continue;
        // A straight corner leaves the ring without a triangle, as it would have no area.
        if (turn > 1e-9f) out.insert(out.end(), {a, b, c});
        left.erase(left.begin() + long(i));
        clipped = true;
        break;
      }
    if (!clipped) break;  // not a simple polygon: what is left stays open
  }
  if (left.size() == 3 && Cross(poly[left[1]] - poly[left[0]], poly[left[2]] - poly[left[1]]) > 1e-9f)
    out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

// The outline moved inwards by `d` along each corner's mitre (capped at sharp tips).
std::vector<Vector2> Inset(const std::vector<Vector2>& p, float d) {
  // Expects a counter-clockwise outline whose neighbouring points differ, because an edge without
  // length has no normal.
  const size_t n = p.size();
  std::vector<Vector2> out(n);
  for (size_t i = 0; i < n; ++i) {
    Vector2 e0 = p[i] - p[(i + n - 1) % n], e1 = p[(i + 1) % n] - p[i];
    // For a counter-clockwise walk (e.y, -e.x) points outwards: a bottom edge running along +x
    // gives (0, -1).
    Vector2 n0 = glm::normalize(Vector2(e0.y, -e0.x)), n1 = glm::normalize(Vector2(e1.y, -e1.x));
    Vector2 m = n0 + n1;
    float len = glm::length(m);
    // Where the outline folds straight back the two normals cancel out, and the first one stands
    // in for the mitre.
    m = len > 1e-6f ? m / len : n0;
    // Moving along the mitre must shift both edges by `d`, which takes 1 / cos of half the turn.
    // At a square corner that is 1.414, so d = 0.1 moves the point 0.1 in x and 0.1 in y. The 2.5
    // cap takes hold at tips sharper than about 47 degrees, where the point would otherwise shoot
    // far inwards.
    float scale = std::min(1.0f / std::max(glm::dot(m, n0), 1e-3f), 2.5f);
    out[i] = p[i] - m * (scale * d);
  }
  return out;
}

}  // namespace

// The caps' vertices come before the rim's in the merged mesh.
std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& outline, float depth, float bevel, int bevelSteps,
                              bool openBelow) {
  Extruded e = ExtrudeApart(outline, depth, bevel, bevelSteps, openBelow);
  return Merge({e.faces, e.rim});
}

Extruded ExtrudeApart(const std::vector<Vector2>& drawn, float depth, float bevel, int bevelSteps, bool openBelow) {
  // Either way round: the outline is walked counter-clockwise from here on.
  std::vector<Vector2> outline = drawn;
  // The shoelace sum, twice the signed area: negative means the outline was drawn clockwise.
  float area = 0;
  for (size_t i = 0; i < outline.size(); ++i) area += Cross(outline[i], outline[(i + 1) % outline.size()]);
  if (area < 0) std::reverse(outline.begin(), outline.end());
  auto m = std::make_shared<Mesh>();
  const size_t n = outline.size();
  const float zf = -depth / 2, zb = depth / 2;
  // Rings from the front rim to the back rim: (inset, z).
  std::vector<std::pair<float, float>> rings;
  // The front rim is a quarter circle from fully inset at the face to the full outline one bevel
  // deeper, and the back mirrors it. Depth 1, bevel 0.1 and 2 steps give front rings (0.1, -0.5),
  // (0.029, -0.471) and (0, -0.4). The bevel must not exceed half the depth, or the front rings
  // would pass the back ones.
  if (bevel > 0 && bevelSteps > 0) {
    for (int k = 0; k <= bevelSteps; ++k) {
      float t = Radians(90.0f * float(k) / float(bevelSteps));
      rings.push_back({bevel * (1 - std::sin(t)), zf + bevel * (1 - std::cos(t))});
    }
    for (int k = bevelSteps; k >= 0; --k) {
      float t = Radians(90.0f * float(k) / float(bevelSteps));
      rings.push_back({bevel * (1 - std::sin(t)), zb - bevel * (1 - std::cos(t))});
    }
  } else {
    rings = {{0.0f, zf}, {0.0f, zb}};
  }
  std::vector<std::vector<Vector2>> shapes;
  for (auto& [inset, z] : rings) shapes.push_back(inset > 0 ? Inset(outline, inset) : outline);
  // Ring r starts at vertex r * n, and corner i has the same place in every ring; the band indices
  // below rely on it.
  for (size_t r = 0; r < rings.size(); ++r)
    for (const Vector2& p : shapes[r]) m->vertices.push_back({p.x, p.y, rings[r].second});
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      Vector2 e = outline[j] - outline[i];
      // The outward normal's y is -e.x / length, so this leaves out sides within about 45 degrees
      // of straight down. It tests the original edge, not the inset one, so a side goes or stays
      // in all its bands together.
      if (openBelow && glm::length(e) > 0 && -e.x / glm::length(e) < -0.7f) continue;  // faces the floor
      uint32_t a = uint32_t(r * n + i), b = uint32_t(r * n + j), c = uint32_t((r + 1) * n + i), d = uint32_t((r + 1) * n + j);
      m->triangles.insert(m->triangles.end(), {a, b, c, b, d, c});
    }
  m->RecalculateNormals();
  // The caps have their own vertices: their faces are flat.
  auto caps = std::make_shared<Mesh>();
  // Triangulate's triangles face +z. The front cap looks towards -z, so its last two corners are
  // swapped.
  auto cap = [&](const std::vector<Vector2>& shape, float z, bool front) {
    const uint32_t base = uint32_t(caps->vertices.size());
    for (const Vector2& p : shape) caps->vertices.push_back({p.x, p.y, z});
    std::vector<uint32_t> tris = Triangulate(shape);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
      if (front)
        caps->triangles.insert(caps->triangles.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
      else
        caps->triangles.insert(caps->triangles.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
    }
  };
  // The first and last shapes are the most inset ones, so the caps end exactly where the rim
  // begins.
  cap(shapes.front(), zf, true);
  cap(shapes.back(), zb, false);
  caps->RecalculateNormals();
  // Rim vertices no band uses (the sides left out below) are dropped.
  auto rim = SplitBy(*m, [](const Vector3&) { return true; }).first;
  rim->RecalculateNormals();
  return {caps, rim};
}

// Builds a flat grid for each face, then bends its border round the inner box. Normals come from
// the same step, so they are exact and need no recalculation.
std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float radius, bool bottom) {
  const Vector3 h = size * 0.5f;
  // A radius over half the shortest side would turn the inner box inside out.
  radius = std::min({radius, h.x, h.y, h.z});
  // Inner box: every surface point is its clamp onto it pushed out by the radius. Without a
  // bottom the sides run straight down to the floor.
  const Vector3 lo(-h.x + radius, bottom ? -h.y + radius : -h.y, -h.z + radius), hi = h - Vector3(radius);
  // About three cells or more across each rounding, with cells between 0.001 and 0.06: radius 0.09
  // gives 0.03, radius 0.3 gives 0.06.
  const float step = std::max(std::min(radius / 3, 0.06f), 1e-3f);
  auto m = std::make_shared<Mesh>();
  auto face = [&](int axis, float sign) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    // The count depends only on the side's length, so two faces meeting at an edge place their
    // border vertices at the same spots and no crack opens.
    const int nu = std::max(2, int(std::ceil(size[u] / step))), nv = std::max(2, int(std::ceil(size[v] / step)));
    const uint32_t base = uint32_t(m->vertices.size());
    for (int j = 0; j <= nv; ++j)
      for (int i = 0; i <= nu; ++i) {
        Vector3 p;
        p[axis] = sign * h[axis];
        p[u] = -h[u] + size[u] * float(i) / float(nu);
        p[v] = -h[v] + size[v] * float(j) / float(nv);
        // On the flat middle only the face's own axis is clamped and the point stays where it was;
        // near edges two or three axes are. For a cube of size 2 with radius 0.5, corner (1, 1, 1)
        // clamps to (0.5, 0.5, 0.5) and ends at about 0.789 on each axis.
        Vector3 q = glm::clamp(p, lo, hi);
        Vector3 d = p - q;
        float len = glm::length(d);
        Vector3 nrm = len > 1e-6f ? d / len : Vector3(0);
        if (len > 1e-6f) p = q + nrm * radius;
        // With radius 0 the point is its own clamp, so the normal falls back to the face's axis.
        if (len <= 1e-6f) nrm[axis] = sign;
        m->vertices.push_back(p);
        m->normals.push_back(nrm);
      }
    const uint32_t row = uint32_t(nu + 1);
    for (int j = 0; j < nv; ++j)
      for (int i = 0; i < nu; ++i) {
        uint32_t a = base + uint32_t(j) * row + uint32_t(i);
        // u x v is +axis: counter-clockwise from outside on the + face, mirrored on the - face.
        if (sign > 0)
          m->triangles.insert(m->triangles.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
        else
          m->triangles.insert(m->triangles.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
      }
  };
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f})
      if (bottom || !(axis == 1 && sign < 0)) face(axis, sign);
  return m;
}

// Places a ring of `sides` vertices round each path point and joins ring to ring. Fewer than two
// points give an empty mesh.
std::shared_ptr<Mesh> Tube(const std::vector<Vector3>& path, float radius, int sides) {
  auto m = std::make_shared<Mesh>();
  const size_t n = path.size();
  if (n < 2) return m;
  // The direction between the two neighbours, or along the single segment at an end, so a ring at
  // a bend tilts halfway. Those neighbours must not coincide.
  auto tangent = [&](size_t i) {
    Vector3 d = path[std::min(i + 1, n - 1)] - path[i > 0 ? i - 1 : 0];
    return glm::normalize(d);
  };
  Vector3 t = tangent(0);
  // The helper axis must not run nearly parallel to the path, or the cross product below would
  // shrink towards zero.
  Vector3 side = std::fabs(t.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
  // This double cross product is the part of `side` at right angles to the path.
  Vector3 nrm = glm::normalize(glm::cross(glm::cross(t, side), t));
  for (size_t i = 0; i < n; ++i) {
    Vector3 ti = tangent(i);
    // Parallel transport: the frame turns only as much as the path does.
    nrm = glm::normalize(nrm - ti * glm::dot(nrm, ti));
    Vector3 b = glm::cross(ti, nrm);
    for (int s = 0; s < sides; ++s) {
      float a = 2 * kPi * float(s) / float(sides);
      Vector3 dir = nrm * std::cos(a) + b * std::sin(a);
      m->vertices.push_back(path[i] + dir * radius);
      m->normals.push_back(dir);
    }
  }
  for (uint32_t i = 0; i + 1 < n; ++i)
    for (uint32_t s = 0; s < uint32_t(sides); ++s) {
      // The last side wraps to the ring's first vertex, so the tube has no seam along its length.
      uint32_t s1 = (s + 1) % uint32_t(sides);
      uint32_t a = i * uint32_t(sides) + s, a1 = i * uint32_t(sides) + s1, b = a + uint32_t(sides), b1 = a1 + uint32_t(sides);
      m->triangles.insert(m->triangles.end(), {a, a1, b, a1, b1, b});
    }
  return m;
}

// Turns a full circle of radius `tube`, set `R` out from the axis. Starting at the bottom and
// going outwards first makes Lathe's faces point out of the tube.
std::shared_ptr<Mesh> Torus(float R, float tube, int segments, int sides) {
  return Lathe(Arc(R, 0, tube, -90, 270, sides), segments);
}

// Keys each position on a grid of 0.00001, and the first vertex in a cell stands for the rest: x
// of 0.1234559 and 0.1234561 both round to 12346. Vertices keep the order in which they were first
// met.
void Weld(Mesh& mesh) {
  std::map<std::tuple<long, long, long>, uint32_t> at;
  std::vector<uint32_t> remap(mesh.vertices.size());
  std::vector<Vector3> verts;
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3& v = mesh.vertices[i];
    auto key = std::make_tuple(std::lround(double(v.x) * 1e5), std::lround(double(v.y) * 1e5), std::lround(double(v.z) * 1e5));
    auto [it, added] = at.try_emplace(key, uint32_t(verts.size()));
    if (added) verts.push_back(v);
    remap[i] = it->second;
  }
  std::vector<uint32_t> tris;
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    uint32_t a = remap[mesh.triangles[t]], b = remap[mesh.triangles[t + 1]], c = remap[mesh.triangles[t + 2]];
    // Triangles whose corners merged have no area left, such as those at the pole of a turned
    // shape.
    if (a != b && b != c && c != a) tris.insert(tris.end(), {a, b, c});
  }
  mesh.vertices = std::move(verts);
  mesh.triangles = std::move(tris);
  // The old colours and normals were per old vertex and no longer match the new list.
  mesh.colors32.clear();
  mesh.RecalculateNormals();
}

// Each level works out all new positions from the old ones and swaps the lists at its end. Edges
// are found by vertex index, so doubled vertices on a seam would count as open rims and stay
// creased.
void SmoothSubdivide(Mesh& mesh, int levels) {
  for (int level = 0; level < levels; ++level) {
    const auto& v = mesh.vertices;
    const uint32_t n = uint32_t(v.size());
    struct Edge {
      uint32_t mid = 0;
      uint32_t opposite[2] = {0, 0};
      int faces = 0;
    };
    // The smaller index comes first, so both triangles at an edge find the same entry. The ordered
    // map also fixes the order of the new vertices, which keeps the result repeatable.
    std::map<std::pair<uint32_t, uint32_t>, Edge> edges;
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = mesh.triangles[t + size_t(e)], b = mesh.triangles[t + size_t((e + 1) % 3)],
                 c = mesh.triangles[t + size_t((e + 2) % 3)];
        Edge& edge = edges[std::minmax(a, b)];
        if (edge.faces < 2) edge.opposite[edge.faces] = c;
        ++edge.faces;
      }
    std::vector<std::vector<uint32_t>> around(n), rim(n);
    for (auto& [key, edge] : edges) {
      around[key.first].push_back(key.second);
      around[key.second].push_back(key.first);
      // One face means an open rim. Three or more have no clear smooth surface, so such edges are
      // treated as rims too.
      if (edge.faces != 2) {
        rim[key.first].push_back(key.second);
        rim[key.second].push_back(key.first);
      }
    }
    std::vector<Vector3> out(n);
    for (uint32_t i = 0; i < n; ++i) {
      if (!rim[i].empty()) {
        // On an open rim: follow the rim only; a corner where rims meet stays put.
        out[i] = rim[i].size() == 2 ? v[i] * 0.75f + (v[rim[i][0]] + v[rim[i][1]]) * 0.125f : v[i];
        continue;
      }
      const size_t k = around[i].size();
      // Too few neighbours to average; this also keeps vertices no triangle uses in place.
      if (k < 3) {
        out[i] = v[i];
        continue;
      }
      // The weight of each neighbour; the vertex keeps 1 - k * beta. With 6 neighbours beta is
      // 1/16 and it keeps 0.625, with 3 they are 3/16 and 0.4375.
      const float beta = k == 3 ? 3.0f / 16.0f : 3.0f / (8.0f * float(k));
      Vector3 sum(0);
      for (uint32_t j : around[i]) sum += v[j];
      out[i] = v[i] * (1 - float(k) * beta) + sum * beta;
    }
    for (auto& [key, edge] : edges) {
      // Edge points follow the n moved vertices, so old indices stay valid in the new list.
      edge.mid = uint32_t(out.size());
      // Inside the surface the ends weigh 3/8 each and the two facing corners 1/8 each; on a rim
      // only the ends count, so the rim does not pull inwards.
      if (edge.faces == 2)
        out.push_back((v[key.first] + v[key.second]) * 0.375f + (v[edge.opposite[0]] + v[edge.opposite[1]]) * 0.125f);
      else
        out.push_back((v[key.first] + v[key.second]) * 0.5f);
    }
    std::vector<uint32_t> tris;
    tris.reserve(mesh.triangles.size() * 4);
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
      uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
      uint32_t ab = edges[std::minmax(a, b)].mid, bc = edges[std::minmax(b, c)].mid, ca = edges[std::minmax(c, a)].mid;
      // Three corner triangles and the middle one, all wound like the old one. Two levels turn 10
      // triangles into 160.
      tris.insert(tris.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    mesh.vertices = std::move(out);
    mesh.triangles = std::move(tris);
  }
  mesh.colors32.clear();
  mesh.RecalculateNormals();
}

// Changes the given mesh and returns the same pointer, so other holders of it see the soft shape.
std::shared_ptr<Mesh> Puffed(std::shared_ptr<Mesh> mesh, float coarseEdge, int levels) {
  Weld(*mesh);
  MeshBuilder::Subdivide(*mesh, coarseEdge);
  SmoothSubdivide(*mesh, levels);
  return mesh;
}

void DropFloorFaces(Mesh& mesh, float y) {
  std::vector<uint32_t> keep;
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const Vector3 &a = mesh.vertices[mesh.triangles[t]], &b = mesh.vertices[mesh.triangles[t + 1]],
                  &c = mesh.vertices[mesh.triangles[t + 2]];
    Vector3 nrm = glm::cross(b - a, c - a);
    float len = glm::length(nrm);
    // A normal y below -0.5 is within 60 degrees of straight down. Triangles without area have no
    // direction and are kept.
    bool down = len > 0 && nrm.y / len < -0.5f && a.y <= y && b.y <= y && c.y <= y;
    if (!down) keep.insert(keep.end(), {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]});
  }
  mesh.triangles = std::move(keep);
  // Vertices no triangle uses would count as paint nobody can reach.
  std::vector<int64_t> remap(mesh.vertices.size(), -1);
  std::vector<Vector3> verts, normals;
  // Existing normals are carried over, so shading next to the removed faces stays as it was;
  // recalculating would change it along the new edge.
  const bool withNormals = mesh.normals.size() == mesh.vertices.size();
  for (uint32_t& i : mesh.triangles) {
    if (remap[i] < 0) {
      remap[i] = int64_t(verts.size());
      verts.push_back(mesh.vertices[i]);
      if (withNormals) normals.push_back(mesh.normals[i]);
    }
    // `i` refers into the triangle list, so this renumbers the corner in place.
    i = uint32_t(remap[i]);
  }
  mesh.vertices = std::move(verts);
  if (withNormals) mesh.normals = std::move(normals);
  else mesh.RecalculateNormals();
  mesh.colors32.clear();
}

// Moves the mesh itself, not a copy: a piece needed in two places has to be built twice.
std::shared_ptr<Mesh> Moved(std::shared_ptr<Mesh> m, const Vector3& at, const Vector3& scale, const Vector3& euler) {
  MeshBuilder::Transform(*m, at, Engine::EulerToQuaternion(euler), scale);
  return m;
}

std::shared_ptr<Mesh> Merge(const std::vector<std::shared_ptr<Mesh>>& pieces) {
  auto m = std::make_shared<Mesh>();
  for (auto& p : pieces) MeshBuilder::Append(*m, *p);
  return m;
}

// The sphere is built at size 1 and stretched by the radii, so the triangle count depends on
// `rings` and `segments` alone.
std::shared_ptr<Mesh> Ellipsoid(const Vector3& radii, const Vector3& at, const Vector3& euler, int rings, int segments) {
  return Moved(MeshBuilder::UVSphere(1, rings, segments), at, radii, euler);
}

// Shares vertices between cells: du = 2 and dv = 1 make 6 vertices and 4 triangles. `u` and `v`
// must not be parallel, and both counts must be at least 1.
std::shared_ptr<Mesh> Quad(const Vector3& origin, const Vector3& u, const Vector3& v, int du, int dv) {
  auto m = std::make_shared<Mesh>();
  Vector3 n = glm::normalize(glm::cross(u, v));
  for (int j = 0; j <= dv; ++j)
    for (int i = 0; i <= du; ++i) {
      m->vertices.push_back(origin + u * (float(i) / float(du)) + v * (float(j) / float(dv)));
      m->normals.push_back(n);
    }
  uint32_t row = uint32_t(du + 1);
  for (int j = 0; j < dv; ++j)
    for (int i = 0; i < du; ++i) {
      uint32_t a = uint32_t(j) * row + uint32_t(i);
      m->triangles.insert(m->triangles.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
    }
  return m;
}

std::shared_ptr<Mesh> Disc(float radius, int segments, int rings) {
  std::vector<Vector2> profile;
  // From the rim in to the centre: this direction is what makes Lathe's faces look up. The last
  // row has radius 0, so all its vertices sit at the centre.
  for (int i = 0; i <= rings; ++i) profile.push_back({radius * (1 - float(i) / float(rings)), 0});
  return Lathe(profile, segments);
}

// Each triangle goes whole to one side, so the cut follows triangle edges and is only as smooth as
// the mesh is fine. Colours are not carried over.
std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Mesh>> SplitBy(const Mesh& mesh,
                                                                const std::function<bool(const Vector3&)>& inside) {
  auto in = std::make_shared<Mesh>(), out = std::make_shared<Mesh>();
  const bool withNormals = mesh.normals.size() == mesh.vertices.size();
  // Old index to new index for each side, -1 while not copied. A vertex on the cut is copied to
  // both sides with the same normal, so the shading runs on across it.
  std::vector<int64_t> inMap(mesh.vertices.size(), -1), outMap(mesh.vertices.size(), -1);
  auto take = [&](Mesh& to, std::vector<int64_t>& map, uint32_t i) {
    if (map[i] < 0) {
      map[i] = int64_t(to.vertices.size());
      to.vertices.push_back(mesh.vertices[i]);
      if (withNormals) to.normals.push_back(mesh.normals[i]);
    }
    to.triangles.push_back(uint32_t(map[i]));
  };
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    const bool here = inside((mesh.vertices[a] + mesh.vertices[b] + mesh.vertices[c]) / 3.0f);
    for (uint32_t i : {a, b, c}) here ? take(*in, inMap, i) : take(*out, outMap, i);
  }
  if (!withNormals) {
    in->RecalculateNormals();
    out->RecalculateNormals();
  }
  return {in, out};
}

// Tips and notches alternate counter-clockwise from a tip at the top. With 5 points the step is 36
// degrees: tip at 90, notch at 126, next tip at 162.
std::vector<Vector2> StarOutline(int points, float outer, float inner) {
  std::vector<Vector2> out;
  for (int i = 0; i < 2 * points; ++i) {
    float a = Radians(90.0f + 180.0f * float(i) / float(points));
    float r = i % 2 == 0 ? outer : inner;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

// Walks the four corner arcs counter-clockwise from the bottom right; the straight sides are the
// gaps between them. For w 2, h 1, r 0.25 the first arc runs from (0.75, -0.5) to (1, -0.25). `r`
// must not exceed half the shorter side, and `cornerSteps` must be at least 1.
std::vector<Vector2> RoundedRect(float w, float h, float r, int cornerSteps) {
  std::vector<Vector2> out;
  const Vector2 centres[4] = {{w / 2 - r, -h / 2 + r}, {w / 2 - r, h / 2 - r}, {-w / 2 + r, h / 2 - r}, {-w / 2 + r, -h / 2 + r}};
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k <= cornerSteps; ++k) {
      float a = Radians(-90.0f + 90.0f * float(c) + 90.0f * float(k) / float(cornerSteps));
      out.push_back(centres[c] + Vector2(std::cos(a), std::sin(a)) * r);
    }
  return out;
}

}  // namespace LevelShapes
