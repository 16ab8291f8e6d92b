#include "shell/ModelImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unistd.h>

#include "core/LevelPicture.h"
#include "engine/assets/Archive.h"
#include "engine/assets/Resources.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/GltfWriter.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Png.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace ModelImport {

namespace {

// The stage the bundled levels are made for: standing on y = 0, this tall, and within this
// distance of the axis they spin about.
constexpr float kStageHeight = 1.8f;
constexpr float kStageRadius = 0.95f;
// Where the game's camera looks from (the level turns under it about y).
const Vector3 kEye(0, 2.2f, -6.0f);
constexpr int kViews = 36;
constexpr float kRayStep = 0.05f;
// A vertex this close to where a throw lands is painted by its splash (the splash's outer
// radius is 0.36; the margin covers the ball's own size and the aim).
constexpr float kReach = 0.2f;
// A ball bursts a little before the face it meets (it looks one physics step ahead), about
// this far back along its path on average: paint reaches less far behind a face than in front.
constexpr float kBurstBefore = 0.12f;
// A ray meeting a face more slantwise than this is no throw: the ball, being round, touches
// the curve before it and bursts somewhere else.
constexpr float kGrazing = 0.3f;
// Colours closer than this (CIE76 in Lab) are one colour to a player.
constexpr float kDistinct = 12;

// --- colours -------------------------------------------------------------------------------

Vector3 ToLab(const Color& c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  const float r = lin(c.r), g = lin(c.g), b = lin(c.b);
  float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  x = f(x), y = f(y), z = f(z);
  return {116 * y - 16, 500 * (x - y), 200 * (y - z)};
}

float Distance(const Color& a, const Color& b) { return glm::length(ToLab(a) - ToLab(b)); }

// The colour as the catalogue stores it ("#RRGGBB"), so the level groups what it shows.
Color Stored(const Color& c) {
  Color32 b = c.ToColor32();
  return Color32(b.r, b.g, b.b, 255).ToColor();
}

std::string Hex(const Color& c) {
  static const char* digits = "0123456789ABCDEF";
  Color32 b = c.ToColor32();
  std::string s = "#";
  for (uint8_t v : {b.r, b.g, b.b}) {
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

// Colours for the extra groups of a model with too few materials, far from each other.
const Color kExtra[] = {Color(0.91f, 0.30f, 0.24f), Color(0.20f, 0.60f, 0.86f), Color(0.95f, 0.77f, 0.06f),
                        Color(0.18f, 0.80f, 0.44f), Color(0.61f, 0.35f, 0.71f), Color(0.90f, 0.49f, 0.13f)};

// --- meshes --------------------------------------------------------------------------------

void Append(Mesh& into, const Mesh& from, std::vector<uint32_t>* triangles = nullptr) {
  const uint32_t base = uint32_t(into.vertices.size());
  into.vertices.insert(into.vertices.end(), from.vertices.begin(), from.vertices.end());
  into.normals.insert(into.normals.end(), from.normals.begin(), from.normals.end());
  const std::vector<uint32_t>& tris = triangles ? *triangles : from.triangles;
  for (uint32_t i : tris) into.triangles.push_back(base + i);
}

// The given triangles of `mesh` with only the vertices they use.
std::shared_ptr<Mesh> Subset(const Mesh& mesh, const std::vector<uint32_t>& triangleIds) {
  auto out = std::make_shared<Mesh>();
  std::vector<uint32_t> map(mesh.vertices.size(), UINT32_MAX);
  for (uint32_t t : triangleIds)
    for (int k = 0; k < 3; ++k) {
      uint32_t v = mesh.triangles[size_t(t) * 3 + size_t(k)];
      if (map[v] == UINT32_MAX) {
        map[v] = uint32_t(out->vertices.size());
        out->vertices.push_back(mesh.vertices[v]);
        out->normals.push_back(mesh.normals[v]);
      }
      out->triangles.push_back(map[v]);
    }
  return out;
}

// Edges longer than kMaxEdge, each once.
size_t LongEdges(const Mesh& m) {
  std::set<std::pair<uint32_t, uint32_t>> edges;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      uint32_t a = m.triangles[t + size_t(k)], b = m.triangles[t + size_t((k + 1) % 3)];
      if (glm::length(m.vertices[a] - m.vertices[b]) > kMaxEdge) edges.insert({std::min(a, b), std::max(a, b)});
    }
  return edges.size();
}

// One pass: every long edge split at its middle, shared by both its triangles, and each
// triangle cut along its split edges, so no crack opens between neighbours.
void SplitLongEdges(Mesh& m) {
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
  auto middle = [&](uint32_t a, uint32_t b) -> uint32_t {
    if (glm::length(m.vertices[a] - m.vertices[b]) <= kMaxEdge) return UINT32_MAX;
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = middles.find(key);
    if (it != middles.end()) return it->second;
    uint32_t id = uint32_t(m.vertices.size());
    m.vertices.push_back((m.vertices[a] + m.vertices[b]) * 0.5f);
    Vector3 n = m.normals[a] + m.normals[b];
    float len = glm::length(n);
    m.normals.push_back(len > 1e-6f ? n / len : m.normals[a]);
    middles.emplace(key, id);
    return id;
  };
  std::vector<uint32_t> out;
  out.reserve(m.triangles.size() * 2);
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
  };
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    uint32_t v[3] = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
    uint32_t mid[3] = {middle(v[0], v[1]), middle(v[1], v[2]), middle(v[2], v[0])};
    int split = (mid[0] != UINT32_MAX) + (mid[1] != UINT32_MAX) + (mid[2] != UINT32_MAX);
    if (split == 0) {
      tri(v[0], v[1], v[2]);
    } else if (split == 3) {
      tri(v[0], mid[0], mid[2]);
      tri(mid[0], v[1], mid[1]);
      tri(mid[2], mid[1], v[2]);
      tri(mid[0], mid[1], mid[2]);
    } else {
      // Rotate so that edge 0 (v0-v1) is split.
      int r = mid[0] != UINT32_MAX ? 0 : mid[1] != UINT32_MAX ? 1 : 2;
      if (split == 2 && mid[(r + 2) % 3] != UINT32_MAX) r = (r + 2) % 3;  // edges r and r+1 split
      uint32_t a = v[r], b = v[(r + 1) % 3], c = v[(r + 2) % 3];
      uint32_t ab = mid[r], bc = mid[(r + 1) % 3];
      if (split == 1) {
        tri(a, ab, c);
        tri(ab, b, c);
      } else {
        tri(a, ab, c);
        tri(ab, b, bc);
        tri(ab, bc, c);
      }
    }
  }
  m.triangles = std::move(out);
}

// --- building ------------------------------------------------------------------------------

std::string CamelCase(const std::string& text) {
  std::string out;
  bool up = true;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) && ch < 128) {
      out += up ? char(std::toupper(ch)) : char(ch);
      up = false;
    } else {
      up = true;
    }
  }
  if (out.size() > 40) out.resize(40);
  return out;
}

struct Piece {
  std::string material;
  Color color;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
};

// The colour a primitive asks for: its material's, or for a primitive with no material (or a
// texture under a plain white factor) and vertex colours, their average as a hint.
Color PrimitiveColor(const GltfScene& scene, const GltfScenePrimitive& p, bool& fromVertices) {
  fromVertices = false;
  Color c(1, 1, 1, 1);
  bool plain = true;
  if (p.material >= 0) {
    const GltfMaterial& m = scene.materials[size_t(p.material)];
    c = m.baseColor;
    plain = m.textured && c.r > 0.99f && c.g > 0.99f && c.b > 0.99f;
  }
  if (plain && p.hasColors && !p.mesh->colors32.empty()) {
    double r = 0, g = 0, b = 0;
    for (const Color32& v : p.mesh->colors32) r += v.r, g += v.g, b += v.b;
    const double n = double(p.mesh->colors32.size()) * 255.0;
    c = Color(float(r / n), float(g / n), float(b / n), 1);
    fromVertices = true;
  }
  c.a = 1;
  return Stored(c);
}

// Faces a throw can reach, seen from the camera as the level turns a full circle under it.
std::vector<char> ReachableTriangles(const Mesh& all) {
  std::vector<char> reach(all.triangles.size() / 3, 0);
  Scene scene;
  GameObject* go = scene.CreateGameObject("Model");
  auto* collider = go->AddComponent<MeshCollider>();
  collider->sharedMesh = all.Clone();
  Physics::SyncTransforms();
  const bool backfaces = Physics::queriesHitBackfaces;
  Physics::queriesHitBackfaces = true;  // a ball bursts on either side of a face
  // Where throws land, bucketed by cells of the reach.
  std::unordered_map<int64_t, std::vector<Vector3>> hits;
  auto cell = [](float v) { return int64_t(std::floor(v / kReach)); };
  auto key = [](int64_t x, int64_t y, int64_t z) { return (x & 0x1FFFFF) | ((y & 0x1FFFFF) << 21) | ((z & 0x1FFFFF) << 42); };
  const Bounds b = all.bounds();
  const float half = glm::length(Vector2(std::max(std::abs(b.min.x), std::abs(b.max.x)),
                                         std::max(std::abs(b.min.z), std::abs(b.max.z)))) + kRayStep;
  for (int view = 0; view < kViews; ++view) {
    const Quaternion turn = AngleAxis(360.0f * float(view) / float(kViews), Vector3(0, 1, 0));
    const Vector3 eye = turn * kEye;
    const Vector3 side = turn * Vector3(1, 0, 0);
    for (float u = -half; u <= half; u += kRayStep)
      for (float v = b.min.y - kRayStep; v <= b.max.y + kRayStep; v += kRayStep) {
        const Vector3 aim = side * u + Vector3(0, v, 0);
        RaycastHit hit;
        const Vector3 dir = glm::normalize(aim - eye);
        if (!Physics::Raycast(eye, dir, hit, 100.0f) || std::abs(glm::dot(dir, hit.normal)) < kGrazing) continue;
        const Vector3 burst = hit.point - dir * kBurstBefore;
        hits[key(cell(burst.x), cell(burst.y), cell(burst.z))].push_back(burst);
      }
  }
  Physics::queriesHitBackfaces = backfaces;
  std::vector<char> vertexReach(all.vertices.size(), 0);
  for (size_t i = 0; i < all.vertices.size(); ++i) {
    const Vector3& p = all.vertices[i];
    const int64_t cx = cell(p.x), cy = cell(p.y), cz = cell(p.z);
    for (int64_t dx = -1; dx <= 1 && !vertexReach[i]; ++dx)
      for (int64_t dy = -1; dy <= 1 && !vertexReach[i]; ++dy)
        for (int64_t dz = -1; dz <= 1 && !vertexReach[i]; ++dz) {
          auto it = hits.find(key(cx + dx, cy + dy, cz + dz));
          if (it == hits.end()) continue;
          for (const Vector3& h : it->second)
            if (glm::length(h - p) <= kReach) {
              vertexReach[i] = 1;
              break;
            }
        }
  }
  for (size_t t = 0; t < reach.size(); ++t)
    reach[t] = vertexReach[all.triangles[t * 3]] || vertexReach[all.triangles[t * 3 + 1]] ||
               vertexReach[all.triangles[t * 3 + 2]];
  return reach;
}

}  // namespace

std::string LevelName(const std::string& text) {
  std::string name = CamelCase(text);
  if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name = "Model" + name;
  return name;
}

bool Build(const GltfScene& scene, const std::string& name, const BuildOptions& options, Level& out,
           std::string& error) {
  out = Level();
  out.name = name;
  out.sourceVertices = scene.vertexCount;
  if (scene.vertexCount > options.vertexBudget) {
    error = "the model has " + std::to_string(scene.vertexCount) + " vertices, more than the " +
            std::to_string(options.vertexBudget) + " a level can hold";
    return false;
  }
  // One piece per material (or per hinted colour for primitives without one).
  std::vector<Piece> pieces;
  std::map<std::string, size_t> byKey;
  for (const GltfScenePrimitive& p : scene.primitives) {
    bool hinted = false;
    const Color c = PrimitiveColor(scene, p, hinted);
    const std::string key = hinted || p.material < 0 ? "c" + Hex(c) : "m" + std::to_string(p.material);
    auto it = byKey.find(key);
    if (it == byKey.end()) {
      Piece piece;
      piece.material = p.material >= 0 ? scene.materials[size_t(p.material)].name : "";
      if (piece.material.empty()) piece.material = p.material >= 0 ? "material " + std::to_string(p.material) : "no material";
      piece.color = c;
      it = byKey.emplace(key, pieces.size()).first;
      pieces.push_back(std::move(piece));
    }
    Append(*pieces[it->second].mesh, *p.mesh);
  }

  // Facing the camera (a model's front looks down +z, the camera looks at the stage from -z),
  // standing on the stage, centred on the spin axis and scaled to the stage.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (Piece& p : pieces)
    for (Vector3& v : p.mesh->vertices) {
      v = Vector3(-v.x, v.y, -v.z);
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
  for (Piece& p : pieces)
    for (Vector3& n : p.mesh->normals) n = Vector3(-n.x, n.y, -n.z);
  const Vector3 size = hi - lo;
  if (!(size.x > 1e-6f || size.y > 1e-6f || size.z > 1e-6f) || !std::isfinite(size.x + size.y + size.z)) {
    error = "the model has no size";
    return false;
  }
  const Vector3 shift(-(lo.x + hi.x) * 0.5f, -lo.y, -(lo.z + hi.z) * 0.5f);
  float radius = 0;
  for (Piece& p : pieces)
    for (const Vector3& v : p.mesh->vertices) radius = std::max(radius, glm::length(Vector2(v.x + shift.x, v.z + shift.z)));
  float scale = std::numeric_limits<float>::max();
  if (size.y > 1e-6f) scale = std::min(scale, kStageHeight / size.y);
  if (radius > 1e-6f) scale = std::min(scale, kStageRadius / radius);
  if (!std::isfinite(scale) || scale <= 0) {
    error = "the model has no size";
    return false;
  }
  for (Piece& p : pieces)
    for (Vector3& v : p.mesh->vertices) v = (v + shift) * scale;

  // Coarse faces split down to the paint's spacing, as far as the vertex budget allows.
  size_t total = 0;
  for (Piece& p : pieces) total += p.mesh->vertices.size();
  for (int pass = 0; pass < 24; ++pass) {
    size_t extra = 0;
    for (Piece& p : pieces) extra += LongEdges(*p.mesh);
    if (extra == 0 || total + extra > options.vertexBudget) break;
    for (Piece& p : pieces) SplitLongEdges(*p.mesh);
    total += extra;
  }

  // Faces no throw reaches go to a surface that is shown but not painted.
  Mesh all;
  std::vector<size_t> firstTriangle;
  for (Piece& p : pieces) {
    firstTriangle.push_back(all.triangles.size() / 3);
    Append(all, *p.mesh);
  }
  const std::vector<char> reach = ReachableTriangles(all);
  std::vector<std::pair<size_t, std::shared_ptr<Mesh>>> unreachableOf;
  for (size_t k = 0; k < pieces.size(); ++k) {
    std::vector<uint32_t> kept, dropped;
    const size_t count = pieces[k].mesh->triangles.size() / 3;
    for (size_t t = 0; t < count; ++t) (reach[firstTriangle[k] + t] ? kept : dropped).push_back(uint32_t(t));
    if (!dropped.empty()) {
      unreachableOf.push_back({k, Subset(*pieces[k].mesh, dropped)});
    }
    pieces[k].mesh = kept.empty() ? nullptr : Subset(*pieces[k].mesh, kept);
  }
  std::vector<Color> pieceColors;
  for (const Piece& p : pieces) pieceColors.push_back(p.color);
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return !p.mesh; }), pieces.end());
  if (pieces.empty()) {
    error = "no face of the model can be reached by a throw";
    return false;
  }

  // Colour groups: like colours merged (the bigger surface keeps its colour) until they are
  // distinct to a player and at most kMaxGroups.
  struct Group {
    Color color;
    size_t weight;
    std::vector<size_t> pieces;
  };
  std::vector<Group> groups;
  for (size_t k = 0; k < pieces.size(); ++k) {
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return Hex(g.color) == Hex(pieces[k].color); });
    if (same != groups.end()) {
      same->weight += pieces[k].mesh->vertices.size();
      same->pieces.push_back(k);
    } else {
      groups.push_back({pieces[k].color, pieces[k].mesh->vertices.size(), {k}});
    }
  }
  for (;;) {
    size_t a = 0, b = 0;
    float best = std::numeric_limits<float>::max();
    for (size_t i = 0; i < groups.size(); ++i)
      for (size_t j = i + 1; j < groups.size(); ++j)
        if (float d = Distance(groups[i].color, groups[j].color); d < best) best = d, a = i, b = j;
    if (groups.size() < 2 || (best >= kDistinct && groups.size() <= size_t(kMaxGroups))) break;
    if (groups[b].weight > groups[a].weight) groups[a].color = groups[b].color;
    groups[a].weight += groups[b].weight;
    groups[a].pieces.insert(groups[a].pieces.end(), groups[b].pieces.begin(), groups[b].pieces.end());
    groups.erase(groups.begin() + long(b));
  }
  // Too few colours to make a game of: the biggest piece is cut into bands from the ground up,
  // the upper bands in new colours far from the model's own.
  while (groups.size() < size_t(kMinGroups)) {
    size_t big = 0;
    for (size_t k = 1; k < pieces.size(); ++k)
      if (pieces[k].mesh->triangles.size() > pieces[big].mesh->triangles.size()) big = k;
    const Mesh& m = *pieces[big].mesh;
    const size_t tris = m.triangles.size() / 3;
    if (tris < 2) break;
    std::vector<std::pair<float, uint32_t>> heights;
    for (size_t t = 0; t < tris; ++t)
      heights.push_back({(m.vertices[m.triangles[t * 3]].y + m.vertices[m.triangles[t * 3 + 1]].y +
                          m.vertices[m.triangles[t * 3 + 2]].y) / 3.0f,
                         uint32_t(t)});
    std::sort(heights.begin(), heights.end());
    std::vector<uint32_t> lower, upper;
    for (size_t i = 0; i < tris; ++i) (i < tris / 2 ? lower : upper).push_back(heights[i].second);
    Color fresh = kExtra[0];
    float farthest = -1;
    for (const Color& c : kExtra) {
      float nearest = std::numeric_limits<float>::max();
      for (const Group& g : groups) nearest = std::min(nearest, Distance(c, g.color));
      if (nearest > farthest) farthest = nearest, fresh = c;
    }
    Piece top;
    top.material = pieces[big].material + " band " + std::to_string(groups.size() + 1);
    top.color = Stored(fresh);
    top.mesh = Subset(m, upper);
    pieces[big].mesh = Subset(m, lower);
    pieces.push_back(std::move(top));
    groups.push_back({pieces.back().color, pieces.back().mesh->vertices.size(), {pieces.size() - 1}});
    for (Group& g : groups)
      if (std::find(g.pieces.begin(), g.pieces.end(), big) != g.pieces.end()) g.weight -= pieces.back().mesh->vertices.size();
  }
  if (groups.size() < size_t(kMinGroups)) {
    error = "the model is too small to be cut into " + std::to_string(kMinGroups) + " colour groups";
    return false;
  }
  // Biggest surface first: the body, then the details.
  std::stable_sort(groups.begin(), groups.end(), [](const Group& x, const Group& y) { return x.weight > y.weight; });
  // The faces out of reach take the colour their material's group ends with.
  if (!unreachableOf.empty()) {
    out.unreachable = std::make_shared<Mesh>();
    for (auto& [k, hidden] : unreachableOf) {
      Color final = pieceColors[k];
      for (const Group& g : groups)
        for (size_t i : g.pieces)
          if (Hex(pieces[i].color) == Hex(pieceColors[k])) final = g.color;
      Append(*out.unreachable, *hidden);
      out.unreachable->colors32.insert(out.unreachable->colors32.end(), hidden->vertices.size(), final.ToColor32());
    }
  }
  // The faces out of reach are a part of the model file under this name.
  std::set<std::string> names = {"Unpainted"};
  for (const Group& g : groups) {
    out.groups.push_back(g.color);
    std::vector<size_t> order = g.pieces;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return pieces[x].mesh->vertices.size() > pieces[y].mesh->vertices.size(); });
    for (size_t k : order) {
      Target t;
      t.material = pieces[k].material;
      std::string base = CamelCase(pieces[k].material);
      if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0]))) base = "Part" + base;
      t.name = base;
      for (int n = 2; names.count(t.name); ++n) t.name = base + std::to_string(n);
      names.insert(t.name);
      t.color = g.color;
      t.mesh = pieces[k].mesh;
      t.mesh->name = name + "_" + t.name;
      out.vertices += t.mesh->vertices.size();
      out.targets.push_back(std::move(t));
    }
  }
  return true;
}

bool BuildFromMemory(const uint8_t* data, size_t size, const std::string& baseDir, const std::string& name,
                     const BuildOptions& options, Level& out, std::string& error) {
  GltfScene scene;
  if (!GltfLoader::LoadSceneFromMemory(data, size, baseDir, options.vertexBudget, scene, error)) return false;
  return Build(scene, name, options, out, error);
}

// --- writing -------------------------------------------------------------------------------

namespace {

std::string ModelFile(const Level& level) { return "models/" + level.name + ".glb"; }

// The level's model: a node per paint target, one material per colour group, and the faces
// out of reach as a node of their own that keeps its vertex colours.
bool ModelGlb(const Level& level, std::string& bytes, std::string& error) {
  GltfModelOut model;
  for (const Target& t : level.targets) {
    int material = -1;
    for (size_t i = 0; i < model.materials.size(); ++i)
      if (model.materials[i].baseColor == t.color) material = int(i);
    if (material < 0) {
      model.materials.push_back({t.name, t.color, false});
      material = int(model.materials.size() - 1);
    }
    model.parts.push_back({t.name, t.mesh.get(), material});
  }
  if (level.unreachable) model.parts.push_back({"Unpainted", level.unreachable.get(), -1});
  return GltfWriter::Glb(model, bytes, error);
}

Json TemplateJson(const Level& level) {
  Json children = Json::array();
  int64_t id = 10;
  for (const Target& t : level.targets) {
    children.push_back({{"name", t.name},
                        {"id", id},
                        {"components", Json::array({{{"type", "LevelPaintTarget"}, {"id", id + 1},
                                                     {"mesh", ModelFile(level) + "#" + t.name}}})}});
    id += 10;
  }
  if (level.unreachable)
    children.push_back(
        {{"name", "Unpainted"},
         {"id", id},
         {"components", Json::array({{{"type", "MeshFilter"}, {"id", id + 1}, {"mesh", ModelFile(level) + "#Unpainted"}},
                                     {{"type", "MeshRenderer"}, {"id", id + 2}, {"materials", Json::array({"materials/Paint"})}}})}});
  Json root = {{"type", "Level"}, {"id", 2}, {"thumbnail", "thumbnails/" + level.name}, {"endRotation", Json::array({0, 0, 0})}};
  return {{"type", "Template"},
          {"root", {{"name", level.name}, {"id", 1}, {"active", false}, {"components", Json::array({root})}, {"children", children}}}};
}

bool ReadJson(const fs::path& path, Json& out, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path.string(), text)) {
    error = "cannot read " + path.string();
    return false;
  }
  try {
    out = Resources::ParseJson(text, path.string());
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// What Import wrote, so that a failure takes it all back.
struct Changes {
  std::vector<fs::path> created;
  std::vector<std::pair<fs::path, std::string>> replaced;  // old contents
  bool Write(const fs::path& path, const std::string& content, std::string& error) {
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    std::string old;
    if (existed && !ReadWholeFile(path.string(), old)) {
      error = "cannot read " + path.string();
      return false;
    }
    fs::create_directories(path.parent_path(), ec);
    if (!WriteFileAtomically(path.string(), content, &error)) return false;
    if (existed)
      replaced.emplace_back(path, std::move(old));
    else
      created.push_back(path);
    return true;
  }
  void Undo() {
    std::error_code ec;
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) WriteFileAtomically(it->first.string(), it->second);
    for (const fs::path& p : created) fs::remove(p, ec);
  }
};

bool WriteLevel(const ImportOptions& options, const fs::path& root, ImportReport& report, Changes& changes,
                std::string& error) {
  const Level& level = report.level;
  const fs::path templatePath = root / "templates" / (level.name + ".json");
  if (fs::exists(templatePath)) {
    error = "a level named " + level.name + " is already in " + options.assetsDir + " (choose another with --name)";
    return false;
  }
  Json meta;
  if (!ReadJson(root / "records" / "MetaDef.json", meta, error)) return false;
  if (!meta.is_object() || meta.value("type", "") != "MetaDef") {
    error = (root / "records" / "MetaDef.json").string() + " is not a catalogue";
    return false;
  }
  const fs::path groupPath = root / "records" / (report.group + ".json");
  Json group;
  report.newGroup = !fs::exists(groupPath);
  if (report.newGroup) {
    group = {{"type", "LevelGroup"}, {"condition", {{"type", 0}, {"value", ""}}}, {"thumb", "thumbnails/" + report.group},
             {"titleLocKey", "group_" + report.group + "_title"}, {"levels", Json::array()}};
  } else {
    if (!ReadJson(groupPath, group, error)) return false;
    if (!group.is_object() || group.value("type", "") != "LevelGroup" || !group["levels"].is_array()) {
      error = groupPath.string() + " is not a level group";
      return false;
    }
  }

  std::string model;
  if (!ModelGlb(level, model, error)) return false;
  if (!changes.Write(root / ModelFile(level), model, error)) return false;
  if (!changes.Write(templatePath, TemplateJson(level).dump(2) + "\n", error)) return false;

  // The picture is drawn from the level as written, the way the thumbnails tool draws them all.
  Resources::SetRoot(root.string());
  Resources::UnloadAll();
  if (!GraphicsContext::Ensure()) {
    error = "no OpenGL to draw the level's picture: " + GraphicsContext::Description();
    return false;
  }
  Image picture;
  std::string thumbnail;
  if (!LevelPicture::Render(level.name, options.thumbnailSize, picture, thumbnail, error)) return false;
  Resources::UnloadAll();
  auto encoded = Png::Encode(picture);
  const std::string pngText(encoded.begin(), encoded.end());
  if (!changes.Write(root / "thumbnails" / (level.name + ".png"), pngText, error)) return false;

  group["levels"].push_back({{"template", {{"template", level.name}}}, {"condition", {{"type", 0}, {"value", ""}}}});
  if (report.newGroup) {
    if (!changes.Write(root / "thumbnails" / (report.group + ".png"), pngText, error)) return false;
    // The group's title in every language: its own name, readable.
    std::string title = report.group.rfind("LevelGroup_", 0) == 0 ? report.group.substr(11) : report.group;
    for (const auto& entry : fs::directory_iterator(root / "locales")) {
      if (entry.path().extension() != ".json") continue;
      Json locale;
      if (!ReadJson(entry.path(), locale, error)) return false;
      if (!locale.is_object() || locale.value("type", "") != "LocaleDef" || !locale.contains("keys")) continue;
      Json& keys = locale["keys"];
      if (!keys["keys"].is_array() || !keys["values"].is_array()) continue;
      keys["keys"].push_back(group["titleLocKey"]);
      keys["values"].push_back(title);
      if (!changes.Write(entry.path(), locale.dump(2) + "\n", error)) return false;
    }
  }
  if (!changes.Write(groupPath, group.dump(2) + "\n", error)) return false;
  Json& groups = meta["levelsGroups"];
  if (options.alone) {
    groups = Json::array({report.group});
  } else {
    if (!groups.is_array()) groups = Json::array();
    if (std::find(groups.begin(), groups.end(), Json(report.group)) == groups.end()) groups.push_back(report.group);
  }
  return changes.Write(root / "records" / "MetaDef.json", meta.dump(2) + "\n", error);
}

}  // namespace

bool Import(const ImportOptions& options, ImportReport& report, std::string& error) {
  report = ImportReport();
  std::string name = options.name.empty() ? LevelName(fs::path(options.model).stem().string()) : options.name;
  if (name.empty() || name != LevelName(name)) {
    error = "the level name '" + name + "' must be letters and digits, starting with a letter";
    return false;
  }
  report.group = options.group.empty() ? "LevelGroup_Imported" : options.group;
  if (report.group != CamelCase(report.group) && report.group.rfind("LevelGroup_", 0) != 0) {
    error = "the group name '" + report.group + "' must be letters and digits";
    return false;
  }
  if (report.group.rfind("LevelGroup_", 0) == 0 && CamelCase(report.group.substr(11)) != report.group.substr(11)) {
    error = "the group name '" + report.group + "' must be letters and digits after LevelGroup_";
    return false;
  }
  report.levelId = name;

  GltfScene scene;
  if (!GltfLoader::LoadSceneFile(options.model, kMaxVertices, scene, error)) return false;
  if (!Build(scene, name, BuildOptions(), report.level, error)) return false;

  // A new folder is made beside its final place and moved there whole once it is complete.
  std::error_code ec;
  fs::path dir(options.assetsDir);
  fs::path root = dir;
  report.newFolder = !fs::exists(dir, ec);
  if (report.newFolder) {
    root = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
    root /= "." + dir.filename().string() + ".import-" + std::to_string(::getpid());
    fs::remove_all(root, ec);
    fs::create_directories(root.parent_path(), ec);
    fs::copy(options.bundledDir, root, fs::copy_options::recursive, ec);
    if (ec) {
      error = "cannot copy the bundled content to " + dir.string() + ": " + ec.message();
      fs::remove_all(root, ec);
      return false;
    }
  } else if (!fs::is_regular_file(dir / "records" / "MetaDef.json", ec)) {
    error = dir.string() + " is not a content folder (it has no records/MetaDef.json)";
    return false;
  }
  Changes changes;
  const std::string oldRoot = Resources::Root();
  bool ok = WriteLevel(options, root, report, changes, error);
  Resources::SetRoot(oldRoot);
  Resources::UnloadAll();
  if (ok && report.newFolder) {
    fs::rename(root, dir, ec);
    if (ec) {
      error = "cannot move the new content folder to " + dir.string() + ": " + ec.message();
      ok = false;
    }
  }
  if (!ok) {
    if (report.newFolder)
      fs::remove_all(root, ec);
    else
      changes.Undo();
  }
  return ok;
}

}  // namespace ModelImport
