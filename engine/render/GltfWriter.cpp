/*
 * Builds a tinygltf model from materials and parts and serialises it as binary glTF into a string.
 * Each part becomes one mesh with one triangle primitive, drawn by one node at the root of a
 * single scene. Vertex and index data all go into buffer 0: AddView appends the bytes and returns
 * a view index, which AddAccessor wraps in a typed description for the primitive to refer to.
 * Input is checked before it is used, and the output string is assigned only once writing has
 * succeeded, so an error leaves it as it was.
 */
#include "engine/render/GltfWriter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

// Same configuration as the loader, which builds the library: no image or file code.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace Engine {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rounds each coordinate to a multiple of the step: with step 0.25, 0.3 is scaled to 1.2, rounded
// to 1 and returned as 0.25. The arithmetic is in double to limit added error.
std::vector<Vector3> OnGrid(const std::vector<Vector3>& in, float step) {
  // Written as a negation so that NaN, like zero and negative steps, means no rounding.
  if (!(step > 0)) return in;
  const double q = 1.0 / double(step);
  auto snap = [q](float v) { return float(std::nearbyint(double(v) * q) / q); };
  std::vector<Vector3> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = {snap(in[i].x), snap(in[i].y), snap(in[i].z)};
  return out;
}

// Appends `size` bytes as a new view of buffer 0, 4-byte aligned as accessors require.
int AddView(tinygltf::Model& model, const void* data, size_t size, int target) {
  auto& bytes = model.buffers[0].data;
  while (bytes.size() % 4 != 0) bytes.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = bytes.size();
  view.byteLength = size;
  view.target = target;
  const auto* p = static_cast<const unsigned char*>(data);
  bytes.insert(bytes.end(), p, p + size);
  model.bufferViews.push_back(view);
  return int(model.bufferViews.size() - 1);
}

// The byte offset stays at its default of 0, since each view made here holds exactly one array.
int AddAccessor(tinygltf::Model& model, int view, int componentType, int type, size_t count, bool normalized = false) {
  tinygltf::Accessor a;
  a.bufferView = view;
  a.componentType = componentType;
  a.type = type;
  a.count = count;
  a.normalized = normalized;
  model.accessors.push_back(a);
  return int(model.accessors.size() - 1);
}

}  // namespace

bool GltfWriter::Glb(const GltfModelOut& in, std::string& bytes, std::string& error) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "vermelo";
  // AddView writes to buffer 0 without creating it, so it has to be here before the first part.
  model.buffers.resize(1);
  // Materials keep their order, which lets a part's material index be written unchanged.
  for (const GltfMaterial& m : in.materials) {
    const Color& c = m.baseColor;
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
      error = "material '" + m.name + "' has a colour that is not finite";
      return false;
    }
    tinygltf::Material mat;
    mat.name = m.name;
    mat.pbrMetallicRoughness.baseColorFactor = {double(c.r), double(c.g), double(c.b), double(c.a)};
    // Painted plastic, not metal: what the game's own lighting looks like.
    mat.pbrMetallicRoughness.metallicFactor = 0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.8;
    model.materials.push_back(std::move(mat));
  }
  tinygltf::Scene scene;
  for (const GltfPart& part : in.parts) {
    const Mesh* mesh = part.mesh;
    if (!mesh || mesh->vertices.empty() || mesh->triangles.empty() || mesh->triangles.size() % 3 != 0) {
      error = "part '" + part.name + "' has no triangles";
      return false;
    }
    // -1 is allowed and means no material; anything else must name an entry of the list.
    if (part.material < -1 || part.material >= int(in.materials.size())) {
      error = "part '" + part.name + "' names material " + std::to_string(part.material) + ", which is not there";
      return false;
    }
    const size_t n = mesh->vertices.size();
    if (n > size_t(std::numeric_limits<uint32_t>::max())) {
      error = "part '" + part.name + "' has too many vertices";
      return false;
    }
    for (const Vector3& v : mesh->vertices)
      if (!Finite(v)) {
        error = "part '" + part.name + "' has a position that is not finite";
        return false;
      }
    // Rounded before the bounds are taken, so the minimum and maximum match the numbers actually
    // written.
    const std::vector<Vector3> vertices = OnGrid(mesh->vertices, in.positionStep);
    // Starts inside out so that the first vertex sets both corners; the vertex list is known not
    // to be empty by now.
    Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Vector3& v : vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    // This check is also what allows the narrowing to 16 bits further down.
    for (uint32_t i : mesh->triangles)
      if (i >= n) {
        error = "part '" + part.name + "' has an index past its last vertex";
        return false;
      }
    if (!Finite(part.translation) || !std::isfinite(part.rotation.w) || !Finite(Vector3(part.rotation.x, part.rotation.y, part.rotation.z))) {
      error = "part '" + part.name + "' has a placement that is not finite";
      return false;
    }

    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    prim.material = part.material;
    // The view declares no stride, so readers step by 12 bytes; this relies on Vector3 being three
    // packed floats.
    const int positions = AddAccessor(model, AddView(model, vertices.data(), n * sizeof(Vector3), TINYGLTF_TARGET_ARRAY_BUFFER),
                                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    // glTF requires bounds on positions, unlike on the other attributes.
    model.accessors[size_t(positions)].minValues = {double(lo.x), double(lo.y), double(lo.z)};
    model.accessors[size_t(positions)].maxValues = {double(hi.x), double(hi.y), double(hi.z)};
    prim.attributes["POSITION"] = positions;
    // Normals that are not one per vertex are left out, since attributes of a primitive must have
    // equal counts. Colours follow the same rule.
    if (mesh->normals.size() == n) {
      for (const Vector3& v : mesh->normals)
        if (!Finite(v)) {
          error = "part '" + part.name + "' has a normal that is not finite";
          return false;
        }
      const std::vector<Vector3> normals = OnGrid(mesh->normals, in.normalStep);
      prim.attributes["NORMAL"] =
          AddAccessor(model, AddView(model, normals.data(), n * sizeof(Vector3), TINYGLTF_TARGET_ARRAY_BUFFER),
                      TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    }
    // Four bytes per colour, flagged as normalized so that 255 reads back as 1.0; the loader
    // refuses integer colours without that flag.
    if (mesh->colors32.size() == n)
      prim.attributes["COLOR_0"] =
          AddAccessor(model, AddView(model, mesh->colors32.data(), n * sizeof(Color32), TINYGLTF_TARGET_ARRAY_BUFFER),
                      TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_TYPE_VEC4, n, true);
    // 16-bit indices where they fit: half the bytes for all but the densest parts.
    const size_t count = mesh->triangles.size();
    // With 65535 vertices the highest index is 65534, so the value 65535, which glTF forbids as an
    // index of this width, does not occur. One vertex more switches to 32 bits.
    if (n <= 0xFFFF) {
      std::vector<uint16_t> small(mesh->triangles.begin(), mesh->triangles.end());
      prim.indices = AddAccessor(model, AddView(model, small.data(), count * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, count);
    } else {
      prim.indices = AddAccessor(model, AddView(model, mesh->triangles.data(), count * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, count);
    }
    tinygltf::Mesh m;
    m.name = part.name;
    m.primitives.push_back(std::move(prim));
    model.meshes.push_back(std::move(m));

    tinygltf::Node node;
    node.name = part.name;
    node.mesh = int(model.meshes.size() - 1);
    // A zero translation and an identity rotation are the format's defaults, so they are left out
    // of the file.
    if (part.translation != Vector3(0, 0, 0))
      node.translation = {double(part.translation.x), double(part.translation.y), double(part.translation.z)};
    // The constructor takes w first, so this is the identity; the file wants w last.
    if (part.rotation != Quaternion(1, 0, 0, 0))
      node.rotation = {double(part.rotation.x), double(part.rotation.y), double(part.rotation.z), double(part.rotation.w)};
    model.nodes.push_back(std::move(node));
    scene.nodes.push_back(int(model.nodes.size() - 1));
  }
  if (in.parts.empty()) {
    error = "a model needs at least one part";
    return false;
  }
  // Rounds the length up to a multiple of 4, as the last view may be 16-bit indices: 6 bytes
  // become (6 + 3) / 4 * 4 = 8. The views keep their exact lengths.
  model.buffers[0].data.resize((model.buffers[0].data.size() + 3) / 4 * 4, 0);
  model.scenes.push_back(std::move(scene));
  model.defaultScene = 0;

  std::ostringstream out;
  tinygltf::TinyGLTF writer;
  // The two flags ask for compact JSON and the binary container.
  if (!writer.WriteGltfSceneToStream(&model, out, false, true)) {
    error = "the model could not be written";
    return false;
  }
  bytes = out.str();
  return true;
}

}  // namespace Engine
