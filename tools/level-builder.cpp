// Composes the bundled levels from primitives and writes them as content: one mesh record per
// paintable part (assets/meshes/<Level>_<Part>.json) and one level template per model
// (assets/templates/<Level>.json). The output depends only on this file: rebuilding
// reproduces it byte for byte.
//
//   vermelo-level-builder [--out ASSETS_DIR] [--list]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/Color.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/MeshBuilder.h"

using namespace Engine;

namespace {

struct Part {
  std::string name;
  std::shared_ptr<Mesh> mesh;  // in the part's own space
  Vector3 position{0, 0, 0};
  Vector3 euler{0, 0, 0};
  std::string color;  // "#RRGGBB"
};

struct Model {
  std::string name;
  std::vector<Part> parts;
  Vector3 endRotation{0, 180, 0};
};

std::shared_ptr<Mesh> Moved(std::shared_ptr<Mesh> m, const Vector3& at, const Vector3& scale = {1, 1, 1},
                            const Vector3& euler = {0, 0, 0}) {
  MeshBuilder::Transform(*m, at, EulerToQuaternion(euler), scale);
  return m;
}

std::shared_ptr<Mesh> Merge(std::vector<std::shared_ptr<Mesh>> pieces) {
  auto m = std::make_shared<Mesh>();
  for (auto& p : pieces) MeshBuilder::Append(*m, *p);
  return m;
}

// Sizes are in world units; a level stands about 2 units tall, centred on the origin.
std::vector<Model> Models() {
  std::vector<Model> out;
  {
    Model m{"House", {}};
    m.parts.push_back({"Walls", MeshBuilder::Box({1.6f, 1.1f, 1.3f}, 14, false), {0, 0.55f, 0}, {}, "#F2D0A4"});
    m.parts.push_back({"Roof", Moved(MeshBuilder::Cone(1.25f, 0.8f, 4, 12, false), {0, 0, 0}, {1, 1, 0.85f}, {0, 45, 0}),
                       {0, 1.1f, 0}, {}, "#C0392B"});
    m.parts.push_back({"Door", MeshBuilder::Box({0.4f, 0.65f, 0.06f}, 6), {0, 0.33f, -0.66f}, {}, "#6E4B2A"});
    m.parts.push_back({"Chimney", MeshBuilder::Box({0.22f, 0.5f, 0.22f}, 5, false), {0.45f, 1.55f, 0.2f}, {}, "#7F8C8D"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Tree", {}};
    m.parts.push_back({"Trunk", MeshBuilder::Cylinder(0.18f, 0.9f, 32, 10, false, false), {0, 0, 0}, {}, "#8B5A2B"});
    m.parts.push_back({"Leaves", Merge({Moved(MeshBuilder::UVSphere(0.6f, 20, 40), {0, 0, 0}),
                                        Moved(MeshBuilder::UVSphere(0.42f, 16, 32), {0.35f, 0.35f, 0.1f}),
                                        Moved(MeshBuilder::UVSphere(0.4f, 16, 32), {-0.32f, 0.3f, -0.1f})}),
                       {0, 1.25f, 0}, {}, "#2E8B57"});
    m.parts.push_back({"Apples", Merge({Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0.5f, -0.1f, -0.35f}),
                                        Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {-0.45f, 0.05f, -0.38f}),
                                        Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0.1f, 0.35f, -0.55f})}),
                       {0, 1.25f, 0}, {}, "#E74C3C"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Snowman", {}};
    m.parts.push_back({"Body", Merge({Moved(MeshBuilder::UVSphere(0.55f, 22, 44), {0, 0.55f, 0}),
                                      Moved(MeshBuilder::UVSphere(0.4f, 18, 36), {0, 1.3f, 0})}),
                       {0, 0, 0}, {}, "#F4F8FB"});
    m.parts.push_back({"Head", MeshBuilder::UVSphere(0.28f, 16, 32), {0, 1.85f, 0}, {}, "#FDEBD0"});
    m.parts.push_back({"Nose", MeshBuilder::Cone(0.06f, 0.3f, 16, 6, false), {0, 1.85f, -0.26f}, {-90, 0, 0}, "#E67E22"});
    m.parts.push_back({"Hat", Merge({MeshBuilder::Cylinder(0.3f, 0.06f, 32, 2),
                                     Moved(MeshBuilder::Cylinder(0.2f, 0.35f, 32, 6), {0, 0.06f, 0})}),
                       {0, 2.05f, 0}, {}, "#2C3E50"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Cake", {}};
    m.parts.push_back({"Base", MeshBuilder::Cylinder(0.85f, 0.5f, 48, 8, false, false), {0, 0, 0}, {}, "#F5CBA7"});
    // A band with a ring on top: the middle of its top is under the upper tier.
    m.parts.push_back({"Icing", MeshBuilder::Lathe({{0.88f, 0}, {0.88f, 0.06f}, {0.88f, 0.12f}, {0.77f, 0.12f},
                                                    {0.66f, 0.12f}, {0.55f, 0.12f}}, 48),
                       {0, 0.5f, 0}, {}, "#FADBD8"});
    m.parts.push_back({"Top", MeshBuilder::Cylinder(0.55f, 0.4f, 40, 6, false), {0, 0.62f, 0}, {}, "#F5CBA7"});
    m.parts.push_back({"Cherry", MeshBuilder::UVSphere(0.14f, 12, 24), {0, 1.15f, 0}, {}, "#C0392B"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Rocket", {}};
    m.parts.push_back({"Hull", MeshBuilder::Cylinder(0.32f, 1.3f, 40, 16, true, false), {0, 0.3f, 0}, {}, "#ECF0F1"});
    m.parts.push_back({"Nose", MeshBuilder::Cone(0.32f, 0.55f, 40, 8, false), {0, 1.6f, 0}, {}, "#E74C3C"});
    m.parts.push_back({"Window", MeshBuilder::UVSphere(0.12f, 12, 24), {0, 1.15f, -0.3f}, {}, "#5DADE2"});
    m.parts.push_back({"Fins", Merge({Moved(MeshBuilder::Box({0.08f, 0.45f, 0.35f}, 4), {0.38f, 0, 0}),
                                      Moved(MeshBuilder::Box({0.08f, 0.45f, 0.35f}, 4), {-0.38f, 0, 0}),
                                      Moved(MeshBuilder::Box({0.35f, 0.45f, 0.08f}, 4), {0, 0, 0.38f})}),
                       {0, 0.45f, 0}, {}, "#E74C3C"});
    out.push_back(std::move(m));
  }
  {
    Model m{"Mushroom", {}};
    m.parts.push_back({"Stem", MeshBuilder::Cylinder(0.25f, 0.8f, 36, 10, false, false), {0, 0, 0}, {}, "#FBEEE6"});
    m.parts.push_back({"Cap", Moved(MeshBuilder::UVSphere(0.7f, 24, 48), {0, 0, 0}, {1, 0.6f, 1}), {0, 0.85f, 0}, {},
                       "#E74C3C"});
    m.parts.push_back({"Spots", Merge({Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0.3f, 0.3f, -0.45f}),
                                       Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {-0.35f, 0.25f, -0.42f}),
                                       Moved(MeshBuilder::UVSphere(0.1f, 8, 16), {0, 0.42f, -0.3f})}),
                       {0, 0.85f, 0}, {}, "#FFFFFF"});
    out.push_back(std::move(m));
  }
  return out;
}

Json MeshJson(const Mesh& mesh) {
  // Fixed precision keeps the files small and the output stable.
  auto round = [](float v) { return std::round(double(v) * 1e5) / 1e5; };
  Json verts = Json::array(), normals = Json::array(), tris = Json::array();
  for (auto& v : mesh.vertices) verts.push_back(Json::array({round(v.x), round(v.y), round(v.z)}));
  for (auto& n : mesh.normals) normals.push_back(Json::array({round(n.x), round(n.y), round(n.z)}));
  for (uint32_t i : mesh.triangles) tris.push_back(i);
  return Json{{"type", "Mesh"}, {"vertices", verts}, {"normals", normals}, {"triangles", tris}};
}

Json TemplateJson(const Model& m) {
  Json children = Json::array();
  int64_t id = 10;
  for (auto& p : m.parts) {
    Json target = {{"type", "LevelPaintTarget"}, {"id", id + 1}, {"targetColor", p.color},
                   {"mesh", "meshes/" + m.name + "_" + p.name}};
    children.push_back({{"name", p.name},
                        {"id", id},
                        {"transform", {{"position", Json::array({p.position.x, p.position.y, p.position.z})},
                                       {"rotation", Json::array({p.euler.x, p.euler.y, p.euler.z})}}},
                        {"components", Json::array({target})}});
    id += 10;
  }
  Json level = {{"type", "Level"}, {"id", 2}, {"thumbnail", "thumbnails/" + m.name},
                {"endRotation", Json::array({m.endRotation.x, m.endRotation.y, m.endRotation.z})}};
  return {{"type", "Template"},
          {"root", {{"name", m.name}, {"id", 1}, {"active", false}, {"components", Json::array({level})},
                    {"children", children}}}};
}

bool Write(const std::filesystem::path& path, const Json& j, int indent) {
  std::filesystem::create_directories(path.parent_path());
  std::string error;
  if (!WriteFileAtomically(path.string(), j.dump(indent) + "\n", &error)) {
    std::fprintf(stderr, "level-builder: %s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out = VERMELO_ASSETS_DIR;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--list") {
      list = true;
    } else {
      std::fprintf(stderr, "usage: vermelo-level-builder [--out ASSETS_DIR] [--list]\n");
      return 2;
    }
  }
  // The ball's look: a unit sphere scaled by the ball to its diameter.
  if (!list && !Write(out / "meshes" / "Ball.json", MeshJson(*MeshBuilder::UVSphere(0.5f, 12, 24)), -1)) return 1;
  for (const Model& m : Models()) {
    size_t verts = 0;
    for (auto& p : m.parts) verts += p.mesh->vertices.size();
    std::printf("%-10s %zu parts, %zu vertices\n", m.name.c_str(), m.parts.size(), verts);
    if (list) continue;
    for (auto& p : m.parts)
      if (!Write(out / "meshes" / (m.name + "_" + p.name + ".json"), MeshJson(*p.mesh), -1)) return 1;
    if (!Write(out / "templates" / (m.name + ".json"), TemplateJson(m), 2)) return 1;
  }
  return 0;
}
