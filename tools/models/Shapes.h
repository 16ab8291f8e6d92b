#pragma once
// Shapes for the bundled models beyond the engine's boxes, spheres and cylinders: turned
// profiles, extruded outlines with rounded edges, rounded boxes, bent tubes and smooth
// subdivision. Every function is deterministic: the level builder's output depends only on
// its source.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"

namespace LevelShapes {

using Engine::Mesh;
using Engine::Vector2;
using Engine::Vector3;

constexpr float kPi = 3.14159265358979f;
inline float Radians(float deg) { return deg * kPi / 180.0f; }

// A surface of revolution about y through a (radius, height) profile, bottom up, swept over
// [fromDeg, toDeg], the radius scaled by `wave(angle in radians)` (lobes, ribs, pleats).
std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments, float fromDeg = 0, float toDeg = 360,
                            const std::function<float(float)>& wave = nullptr);

// Profile helpers: points on a circle about (cx, cy) from deg0 to deg1 (0 = outwards, 90 = up),
// each segment of a polyline split in n, and two polylines joined at a shared point.
std::vector<Vector2> Arc(float cx, float cy, float r, float deg0, float deg1, int steps);
std::vector<Vector2> Dense(const std::vector<Vector2>& points, int n);
std::vector<Vector2> Join(std::vector<Vector2> a, const std::vector<Vector2>& b);

// An outline (counter-clockwise in x right, y up) pushed `depth` along z, centred on z = 0:
// the front face looks at the camera (-z). `bevel` rounds the rims over `bevelSteps` bands
// (0: sharp). Sides whose outward direction points at the floor are left out when `openBelow`
// (a part standing on its lowest edge: nobody can paint that side).
std::shared_ptr<Mesh> Extrude(const std::vector<Vector2>& outline, float depth, float bevel = 0, int bevelSteps = 0,
                              bool openBelow = true);
// The same, its two flat faces and its rim apart (a slice of bread and its crust).
struct Extruded {
  std::shared_ptr<Mesh> faces, rim;
};
Extruded ExtrudeApart(const std::vector<Vector2>& outline, float depth, float bevel = 0, int bevelSteps = 0,
                      bool openBelow = true);

// A box of `size` centred on the origin with every edge and corner rounded to `radius`;
// `bottom` false leaves out the face it stands on.
std::shared_ptr<Mesh> RoundedBox(const Vector3& size, float radius, bool bottom = false);

// A tube of `radius` along a polyline (open ends), e.g. a handle or a bent leg.
std::shared_ptr<Mesh> Tube(const std::vector<Vector3>& path, float radius, int sides);
std::shared_ptr<Mesh> Torus(float R, float tube, int segments, int sides);

// Vertices at the same place become one, so neighbouring faces share them.
void Weld(Mesh& mesh);
// Loop's smooth subdivision, `levels` times, on a welded mesh: every triangle becomes four and
// every vertex moves toward its neighbours' average, so a coarse cage becomes a rounded,
// pillowy surface. Open rims stay on their curve. Normals are recalculated smooth.
void SmoothSubdivide(Mesh& mesh, int levels);
// A flat-faced shape made soft: welded, split to `coarseEdge` so the cage is even, then
// smoothed `levels` times.
std::shared_ptr<Mesh> Puffed(std::shared_ptr<Mesh> mesh, float coarseEdge, int levels);

// Triangles that face the floor with all their corners below `y` go: nobody can paint them.
void DropFloorFaces(Mesh& mesh, float y);

std::shared_ptr<Mesh> Moved(std::shared_ptr<Mesh> m, const Vector3& at, const Vector3& scale = {1, 1, 1},
                            const Vector3& euler = {0, 0, 0});
std::shared_ptr<Mesh> Merge(const std::vector<std::shared_ptr<Mesh>>& pieces);
std::shared_ptr<Mesh> Ellipsoid(const Vector3& radii, const Vector3& at, const Vector3& euler = {0, 0, 0}, int rings = 16,
                                int segments = 32);
// A flat grid from `origin` along `u` and `v`, facing u x v, and a flat disc facing up.
std::shared_ptr<Mesh> Quad(const Vector3& origin, const Vector3& u, const Vector3& v, int du, int dv);
std::shared_ptr<Mesh> Disc(float radius, int segments, int rings);
// The triangles whose centre passes `inside`, and the others: one surface cut into two parts.
std::pair<std::shared_ptr<Mesh>, std::shared_ptr<Mesh>> SplitBy(const Mesh& mesh,
                                                                const std::function<bool(const Vector3&)>& inside);

// Outlines: a regular star of `points` tips, an outline traced by a function of the angle,
// and a rounded rectangle.
std::vector<Vector2> StarOutline(int points, float outer, float inner);
std::vector<Vector2> RoundedRect(float w, float h, float r, int cornerSteps);

}  // namespace LevelShapes
