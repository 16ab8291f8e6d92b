/*
 * Parses glTF bytes with tinygltf and turns them into engine meshes, or into one placed mesh per
 * drawn primitive. Load and LoadSceneFile check the file's size, read it and pass the bytes to
 * LoadFromMemory and LoadSceneFromMemory, which both start with Parse. The first path then runs
 * BuildMesh on each glTF mesh and ignores nodes; the second flattens the node tree with WalkNodes,
 * adds up the vertices, and only then lets PlacePrimitive read and transform them. Vertex and
 * index bytes are reached through Access, which must succeed before an Elements window is used.
 * Helpers return false with a short reason, and the callers put the mesh or file name in front of
 * it.
 */
#include "engine/render/GltfLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

// Images are never decoded (the game paints vertices, not textures) and files are reached only
// through the callbacks below, so none of the library's own image or file code is built in.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Vertex indices are 32-bit; far above any level, far below what would overflow them.
constexpr size_t kMaxVertices = size_t(1) << 24;

// True tells the library the image was handled, so a model with textures still parses although no
// pixel is read.
bool IgnoreImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                 void*) {
  return true;
}

// The base directory, canonical, or empty when external files are refused.
struct FileRoot {
  fs::path dir;
};

// Compares whole path components, not characters: with dir "/a/b", "/a/b/c.bin" is inside, while
// "/a/bc/c.bin" is not, although its text starts the same. Both paths must already be canonical,
// since a ".." would be compared as an ordinary name.
bool Inside(const fs::path& dir, const fs::path& file) {
  auto d = dir.begin(), f = file.begin();
  for (; d != dir.end(); ++d, ++f)
    if (f == file.end() || *d != *f) return false;
  // The directory itself does not count as inside; at least one more component must follow.
  return f != file.end();
}

// A buffer address like "../../home/x" or "/etc/passwd" must not read outside the model's folder.
bool Allowed(const std::string& path, void* user, fs::path* resolved) {
  const auto* root = static_cast<const FileRoot*>(user);
  // An empty root refuses every path, which is how data loaded without a base directory is kept
  // self-contained.
  if (!root || root->dir.empty()) return false;
  std::error_code ec;
  // Resolves ".." and symbolic links before the comparison, so a link inside the folder that
  // points elsewhere is judged by its target.
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec || !Inside(root->dir, p)) return false;
  // Directories, devices and pipes are refused too; on an error the call returns false, so a file
  // that cannot be examined is also refused.
  if (!fs::is_regular_file(p, ec)) return false;
  // The caller opens this resolved path rather than the text it was given, so the path read is the
  // one that was checked.
  if (resolved) *resolved = p;
  return true;
}

// Uses the same test as reading, so a refused file looks to the library like one that is absent.
bool FileExists(const std::string& path, void* user) { return Allowed(path, user, nullptr); }

// The path goes back unchanged: "~" and environment variables in a buffer address are not
// expanded.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

// The size is checked before the contents are read, so an oversized buffer costs no memory.
// Messages are appended and end in a newline, the mark at which FirstLine cuts.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  fs::path p;
  if (!Allowed(path, user, &p)) {
    if (err) *err += "buffer file outside the model's folder: " + path + "\n";
    return false;
  }
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  if (ec || size > GltfLoader::MaxBufferBytes) {
    if (err) *err += "buffer file too large: " + path + "\n";
    return false;
  }
  std::ifstream in(p, std::ios::binary);
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (err) *err += "cannot read buffer file: " + path + "\n";
    return false;
  }
  return true;
}

bool RefuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "writing is not supported\n";
  return false;
}

// A checked window on an accessor's bytes.
struct Elements {
  const uint8_t* base = nullptr;
  size_t count = 0;
  size_t stride = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;

  // Does no check of its own; the caller keeps i below count.
  const uint8_t* At(size_t i) const { return base + i * stride; }
};

// Zero means a type this loader cannot read, and Access turns it into an error.
size_t ComponentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

int ComponentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;  // matrices carry nothing a mesh needs
  }
}

// True when the sum fits. On overflow r still receives the wrapped value, so it may be used only
// after a true result; Mul works the same way.
bool Add(size_t a, size_t b, size_t& r) { return !__builtin_add_overflow(a, b, &r); }
bool Mul(size_t a, size_t b, size_t& r) { return !__builtin_mul_overflow(a, b, &r); }

// Follows the chain accessor, view, buffer, checking each index before it is used, then proves
// that the last element ends inside the view and the view inside the buffer. The output is filled
// only after all checks pass, so a failed call leaves it as it was.
bool Access(const tinygltf::Model& model, int index, Elements& e, std::string& why) {
  const std::string name = "accessor " + std::to_string(index);
  if (index < 0 || size_t(index) >= model.accessors.size()) {
    why = "missing " + name;
    return false;
  }
  const tinygltf::Accessor& a = model.accessors[size_t(index)];
  // Sparse values are a base array plus separate overrides, which one pointer and a stride cannot
  // describe.
  if (a.sparse.isSparse) {
    why = name + " is sparse, which is not supported";
    return false;
  }
  if (a.bufferView < 0 || size_t(a.bufferView) >= model.bufferViews.size()) {
    why = name + " has no buffer view";
    return false;
  }
  const tinygltf::BufferView& v = model.bufferViews[size_t(a.bufferView)];
  if (v.buffer < 0 || size_t(v.buffer) >= model.buffers.size()) {
    why = name + " has no buffer";
    return false;
  }
  const std::vector<unsigned char>& bytes = model.buffers[size_t(v.buffer)].data;
  const size_t componentSize = ComponentSize(a.componentType);
  const int components = ComponentCount(a.type);
  if (componentSize == 0 || components == 0) {
    why = name + " has an unsupported element type";
    return false;
  }
  const size_t elementSize = componentSize * size_t(components);
  // A view stride of 0 means tightly packed, so three floats step by 12 bytes.
  const size_t stride = v.byteStride ? size_t(v.byteStride) : elementSize;
  size_t viewEnd = 0, start = 0, span = 0, end = 0;
  // A stride shorter than the element would make neighbours overlap. The sums are checked for
  // overflow because a wrapped offset could pass the comparison with the buffer's size.
  if (stride < elementSize || !Add(v.byteOffset, v.byteLength, viewEnd) || viewEnd > bytes.size() ||
      !Add(v.byteOffset, a.byteOffset, start)) {
    why = name + " lies outside its buffer";
    return false;
  }
  // The last element needs only its own bytes, not a full stride. Four 4-byte colours at offset 12
  // of a 64-byte view with stride 16 end at 12 + 48 + 4 = 64 and fit, where count times stride
  // would give 76 and refuse them. An empty accessor skips this, as count - 1 would wrap.
  if (a.count > 0 && (!Mul(stride, a.count - 1, span) || !Add(start, span, end) || !Add(end, elementSize, end) ||
                      end > viewEnd)) {
    why = name + " lies outside its buffer";
    return false;
  }
  e.base = bytes.data() + start;
  e.count = a.count;
  e.stride = stride;
  e.componentType = a.componentType;
  e.components = components;
  e.normalized = a.normalized;
  return true;
}

template <typename T>
T Read(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // buffers need not be aligned
  return v;
}

// Integers are divided by their largest value, so byte 255 and short 65535 both give 1.0; floats
// pass through unclamped. It does not look at the normalized flag: ReadColors has already refused
// integers without it, so the default case is not reached from there.
float ReadUnit(const Elements& e, const uint8_t* p) {
  switch (e.componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return Read<float>(p);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return float(*p) / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return float(Read<uint16_t>(p)) / 65535.0f;
    default: return 0.0f;
  }
}

// Appends to the output, which lets BuildMesh gather several primitives in one array. After a
// failure part of the data may already have been appended, so the caller must discard the mesh.
bool ReadVec3(const tinygltf::Model& model, int index, const char* what, std::vector<Vector3>& out,
              std::string& why) {
  Elements e;
  if (!Access(model, index, e, why)) return false;
  // The loop below reads 12 bytes per element, and this check makes that match the element size
  // Access measured.
  if (e.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || e.components != 3) {
    why = std::string(what) + " are not three floats";
    return false;
  }
  // Access has tied the count to bytes that exist, so a huge count claimed by a small file fails
  // before this reservation.
  out.reserve(out.size() + e.count);
  for (size_t i = 0; i < e.count; ++i) {
    const uint8_t* p = e.At(i);
    Vector3 v(Read<float>(p), Read<float>(p + 4), Read<float>(p + 8));
    // Physics and the paint grid both misbehave on NaN or infinite coordinates.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      why = std::string(what) + " hold a number that is not finite";
      return false;
    }
    out.push_back(v);
  }
  return true;
}

// Appends one colour per vertex. The expected count is that of the primitive's positions, which
// keeps the colour array parallel to the vertices.
bool ReadColors(const tinygltf::Model& model, int index, size_t expected, std::vector<Color32>& out,
                std::string& why) {
  Elements e;
  if (!Access(model, index, e, why)) return false;
  // Integer colours need the normalized flag; without it a 255 would mean the number 255, not full
  // intensity.
  const bool unit = e.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                    (e.normalized && (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                      e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
  if (!unit || (e.components != 3 && e.components != 4)) {
    why = "colours are not RGB or RGBA floats or normalised integers";
    return false;
  }
  if (e.count != expected) {
    why = "there is not one colour per vertex";
    return false;
  }
  const size_t size = ComponentSize(e.componentType);
  for (size_t i = 0; i < e.count; ++i) {
    const uint8_t* p = e.At(i);
    // RGB data has no fourth component, so it becomes opaque and the bytes after it are not
    // touched.
    const float a = e.components == 4 ? ReadUnit(e, p + 3 * size) : 1.0f;
    out.emplace_back(ChannelToByte(ReadUnit(e, p)), ChannelToByte(ReadUnit(e, p + size)),
                     ChannelToByte(ReadUnit(e, p + 2 * size)), ChannelToByte(a));
  }
  return true;
}

// An index list appended to `out`, each index offset by `first`; every index names one of
// `vertices`. Triangle lists come in threes; a strip or a fan need not.
bool ReadIndexList(const tinygltf::Model& model, int index, size_t vertices, std::vector<uint32_t>& out,
                   std::string& why, uint32_t first = 0, bool inThrees = false) {
  // The output holds 32-bit indices whatever width the file used, so callers need not know the
  // source type.
  Elements e;
  if (!Access(model, index, e, why)) return false;
  if (e.components != 1 || (e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                            e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                            e.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
    why = "indices are not unsigned integers";
    return false;
  }
  if (inThrees && e.count % 3 != 0) {
    why = "the index count is not a multiple of 3";
    return false;
  }
  out.reserve(out.size() + e.count);
  for (size_t i = 0; i < e.count; ++i) {
    const uint8_t* p = e.At(i);
    uint32_t v = e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? *p
                 : e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? Read<uint16_t>(p)
                                                                             : Read<uint32_t>(p);
    // Tested against the primitive's own vertex count before the offset is added. With first = 100
    // and 24 vertices, 23 becomes 123 and 24 is refused, though 124 might name a vertex of another
    // primitive.
    if (v >= vertices) {
      why = "index " + std::to_string(v) + " is past the last vertex";
      return false;
    }
    out.push_back(first + v);
  }
  return true;
}

// One glTF mesh: its triangle primitives one after the other.
bool BuildMesh(const tinygltf::Model& model, const tinygltf::Mesh& source, Mesh& mesh, std::string& why) {
  // Colours are looked for in a first pass because a primitive without them may come before one
  // that has them, and it must then be padded.
  bool anyColors = false, allNormals = true;
  for (const tinygltf::Primitive& prim : source.primitives)
    if (prim.mode == TINYGLTF_MODE_TRIANGLES && prim.attributes.count("COLOR_0")) anyColors = true;
  for (const tinygltf::Primitive& prim : source.primitives) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES) continue;  // points and lines cannot be painted
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end()) {
      why = "a primitive has no positions";
      return false;
    }
    // Indices in the file count from the start of their own primitive; this offset moves them to
    // its place in the joined array.
    const size_t first = mesh.vertices.size();
    if (!ReadVec3(model, pos->second, "positions", mesh.vertices, why)) return false;
    const size_t count = mesh.vertices.size() - first;
    // Checked before the indices are read, so that offset plus index stays well inside 32 bits.
    if (mesh.vertices.size() > kMaxVertices) {
      why = "too many vertices";
      return false;
    }
    auto nrm = prim.attributes.find("NORMAL");
    // After one primitive without normals the rest are not read, since the whole mesh gets
    // computed ones at the end.
    if (allNormals && nrm != prim.attributes.end()) {
      std::vector<Vector3> normals;
      // Read into a separate list so that its length can be compared with this primitive's
      // positions before joining.
      if (!ReadVec3(model, nrm->second, "normals", normals, why)) return false;
      if (normals.size() != count) {
        why = "there is not one normal per vertex";
        return false;
      }
      mesh.normals.insert(mesh.normals.end(), normals.begin(), normals.end());
    } else {
      allNormals = false;
    }
    auto col = prim.attributes.find("COLOR_0");
    if (col != prim.attributes.end()) {
      if (!ReadColors(model, col->second, count, mesh.colors32, why)) return false;
    } else if (anyColors) {
      // White fills the gap: a plain primitive of 4 vertices followed by a coloured one of 6 gives
      // 4 whites, then the 6 colours, 10 entries for 10 vertices.
      mesh.colors32.insert(mesh.colors32.end(), count, Color32(255, 255, 255, 255));
    }
    if (prim.indices >= 0) {
      if (!ReadIndexList(model, prim.indices, count, mesh.triangles, why, uint32_t(first), true)) return false;
    } else {
      // Without an index list each three consecutive vertices form a triangle, so a remainder has
      // no meaning.
      if (count % 3 != 0) {
        why = "the vertex count is not a multiple of 3";
        return false;
      }
      for (size_t i = 0; i < count; ++i) mesh.triangles.push_back(uint32_t(first + i));
    }
  }
  // Waits until all primitives are joined, because the normals are computed from the complete
  // vertex and triangle lists. Normals gathered before a gap cover only part of the vertices and
  // cannot be kept.
  if (!allNormals || mesh.normals.size() != mesh.vertices.size()) mesh.RecalculateNormals();
  mesh.MarkGeometryDirty();
  return true;
}

// Both passes of LoadSceneFromMemory use this one test, so the vertices counted are those of the
// primitives later read.
bool Drawn(int mode) {
  return mode == TINYGLTF_MODE_TRIANGLES || mode == TINYGLTF_MODE_TRIANGLE_STRIP || mode == TINYGLTF_MODE_TRIANGLE_FAN;
}

// Strips and fans as plain triangles, wound as the format says (every other strip triangle is
// flipped); triangles that repeat a vertex are dropped, they cover nothing.
bool Triangulate(int mode, const std::vector<uint32_t>& list, std::vector<uint32_t>& out, std::string& why) {
  auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
    // A dropped triangle still advances the caller's loop, so the repeated vertices that join
    // strips do not upset the alternation of winding.
    if (a == b || b == c || a == c) return;
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
  };
  const size_t n = list.size();
  if (mode == TINYGLTF_MODE_TRIANGLES) {
    if (n % 3 != 0) {
      why = "the triangle list's length is not a multiple of 3";
      return false;
    }
    for (size_t i = 0; i < n; i += 3) add(list[i], list[i + 1], list[i + 2]);
  } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
    // The list 0 1 2 3 4 gives (0,1,2), (2,1,3), (2,3,4). Writing i + 2 < n rather than i < n - 2
    // matters for lists shorter than two, where the unsigned subtraction would wrap.
    for (size_t i = 0; i + 2 < n; ++i)
      if (i % 2 == 0)
        add(list[i], list[i + 1], list[i + 2]);
      else
        add(list[i + 1], list[i], list[i + 2]);
  } else {
    // The list 0 1 2 3 gives (1,2,0) and (2,3,0); the shared vertex comes last, which is only a
    // rotation and keeps the winding. Fewer than three entries give nothing.
    for (size_t i = 1; i + 1 < n; ++i) add(list[i], list[i + 1], list[0]);
  }
  return true;
}

bool Finite(const Matrix4x4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// A full matrix takes precedence over separate parts. Otherwise the product is translation,
// rotation, scale, so scale acts first: with translation 10 and scale 2 along x, a point at 1
// lands at 12. Parts that are absent leave the identity in place.
Matrix4x4 LocalMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Matrix4x4 m(1.0f);
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) m[c][r] = float(node.matrix[size_t(c * 4 + r)]);  // column-major, as stored
    return m;
  }
  Matrix4x4 m(1.0f);
  if (node.translation.size() == 3)
    m = glm::translate(m, Vector3(float(node.translation[0]), float(node.translation[1]), float(node.translation[2])));
  if (node.rotation.size() == 4) {
    // The file stores x, y, z, w, while this constructor takes w first.
    Quaternion q(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]), float(node.rotation[2]));
    const float len = glm::length(q);
    // Dividing by the length keeps a quaternion that is not quite unit from adding scale. One of
    // nearly zero length has no direction to keep, so the rotation is left out.
    if (std::isfinite(len) && len > 1e-6f) m = m * glm::mat4_cast(q / len);
  }
  if (node.scale.size() == 3) m = glm::scale(m, Vector3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2])));
  return m;
}

// While it waits on the walk's stack, world is the parent's transform; the node's own matrix is
// multiplied in when it is taken off, before it goes to the output.
struct Placed {
  int node;
  Matrix4x4 world;
};

// Depth first from the scene's roots, parents before children; a node met twice means a cycle
// or a shared child, neither of which a scene may have.
bool WalkNodes(const tinygltf::Model& model, std::vector<Placed>& out, std::string& why) {
  std::vector<int> roots;
  if (!model.scenes.empty()) {
    // A default scene that is unset or out of range falls back to the first.
    size_t s = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size() ? size_t(model.defaultScene) : 0;
    roots = model.scenes[s].nodes;
  } else {
    // Without scenes the roots are the nodes that no other node lists as a child. If all nodes sit
    // on cycles there is no root, the walk yields nothing, and the load ends with the error for a
    // scene without triangles.
    std::vector<char> child(model.nodes.size(), 0);
    for (const tinygltf::Node& n : model.nodes)
      for (int c : n.children)
        if (c >= 0 && size_t(c) < model.nodes.size()) child[size_t(c)] = 1;
    for (size_t i = 0; i < model.nodes.size(); ++i)
      if (!child[i]) roots.push_back(int(i));
  }
  std::vector<char> seen(model.nodes.size(), 0);
  std::vector<Placed> stack;
  // Pushed in reverse so that the first root is popped first: roots 4, 7 are pushed as 7, 4 and
  // visited as 4, 7. Children are handled the same way below.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, Matrix4x4(1.0f)});
  while (!stack.empty()) {
    Placed p = stack.back();
    stack.pop_back();
    // Roots and children go unchecked onto the stack; this one test covers both before the index
    // is used.
    if (p.node < 0 || size_t(p.node) >= model.nodes.size()) {
      why = "node " + std::to_string(p.node) + " does not exist";
      return false;
    }
    // Also what makes the walk end on a cycle, since no node can be expanded twice.
    if (seen[size_t(p.node)]) {
      why = "node " + std::to_string(p.node) + " is reached twice: the node graph is not a tree";
      return false;
    }
    seen[size_t(p.node)] = 1;
    const tinygltf::Node& node = model.nodes[size_t(p.node)];
    p.world = p.world * LocalMatrix(node);
    // Finite matrices can still overflow when multiplied down a long chain, so the product is
    // tested at each node.
    if (!Finite(p.world)) {
      why = "node " + std::to_string(p.node) + " has a transform that is not finite";
      return false;
    }
    out.push_back(p);
    for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) stack.push_back({*c, p.world});
  }
  return true;
}

// Takes the count from the accessor's description without touching its buffer. Whether the bytes
// exist is settled later, when Access runs.
bool PositionCount(const tinygltf::Model& model, const tinygltf::Primitive& prim, size_t& count) {
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end() || pos->second < 0 || size_t(pos->second) >= model.accessors.size()) return false;
  count = model.accessors[size_t(pos->second)].count;
  return true;
}

// Reads everything in the node's own space first, then transforms. The mesh is handed to the
// output only at the end, so a failure leaves no partly placed mesh there.
bool PlacePrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const Matrix4x4& world,
                    GltfScenePrimitive& out, std::string& why) {
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) {
    why = "a primitive has no positions";
    return false;
  }
  // Each placement gets its own mesh, because the transform is baked into the vertices: two nodes
  // drawing one glTF mesh yield two separate copies.
  auto mesh = std::make_shared<Mesh>();
  if (!ReadVec3(model, pos->second, "positions", mesh->vertices, why)) return false;
  const size_t count = mesh->vertices.size();
  std::vector<uint32_t> list;
  if (prim.indices >= 0) {
    if (!ReadIndexList(model, prim.indices, count, list, why)) return false;
  } else {
    list.resize(count);
    for (size_t i = 0; i < count; ++i) list[i] = uint32_t(i);
  }
  if (!Triangulate(prim.mode, list, mesh->triangles, why)) return false;
  auto nrm = prim.attributes.find("NORMAL");
  bool normals = false;
  if (nrm != prim.attributes.end()) {
    if (!ReadVec3(model, nrm->second, "normals", mesh->normals, why)) return false;
    if (mesh->normals.size() != count) {
      why = "there is not one normal per vertex";
      return false;
    }
    normals = true;
  }
  auto col = prim.attributes.find("COLOR_0");
  if (col != prim.attributes.end()) {
    if (!ReadColors(model, col->second, count, mesh->colors32, why)) return false;
    out.hasColors = true;
  }
  for (Vector3& v : mesh->vertices) {
    // The fourth component 1 lets the translation apply. Large but finite positions can overflow
    // here, hence the second test after the one made on reading.
    v = Vector3(world * Vector4(v, 1));
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      why = "positions are not finite once placed by their nodes";
      return false;
    }
  }
  const glm::mat3 linear(world);
  // A scale of (-1,1,1) has determinant -1; triangle (0,1,2) then becomes (0,2,1) and faces
  // outwards again.
  if (glm::determinant(linear) < 0)  // a mirroring node turns the faces inside out
    for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) std::swap(mesh->triangles[t + 1], mesh->triangles[t + 2]);
  if (normals) {
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With scale
    // (2,1,1) the normal (1,1,0) becomes (0.5,1,0), at right angles to the edge (1,-1,0), which
    // became (2,-1,0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    for (Vector3& n : mesh->normals) {
      n = normalMatrix * n;
      const float len = glm::length(n);
      // A node that flattens an axis to zero has no usable inverse, and a zero normal has no
      // length to divide by; both get straight up instead of a bad number.
      n = std::isfinite(len) && len > 1e-12f ? n / len : Vector3(0, 1, 0);
    }
  } else {
    // Runs after the move and the winding swap, so computed normals follow the placed faces and
    // need no transform.
    mesh->RecalculateNormals();
  }
  // A material index that names nothing falls back to the default instead of failing the load.
  out.material = prim.material >= 0 && size_t(prim.material) < model.materials.size() ? prim.material : -1;
  mesh->MarkGeometryDirty();
  out.mesh = std::move(mesh);
  return true;
}

// Reduces the library's report to one line of at most 200 bytes: "a\nb" gives "a". An empty
// report, or one starting with a newline, gives the general message.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line.resize(200);
  return line.empty() ? "not a glTF file" : line;
}

// On failure the model may be partly filled, so callers drop it and use only the error.
bool Parse(const uint8_t* data, size_t size, const std::string& baseDir, tinygltf::Model& model, std::string& error) {
  if (!data || size == 0) {
    error = "empty file";
    return false;
  }
  // The library takes the length as an unsigned int; a larger size would be cut down in the
  // conversion.
  if (size > std::numeric_limits<unsigned int>::max()) {
    error = "file too large";
    return false;
  }
  // The callbacks receive this object's address, so it has to outlive the parsing below.
  FileRoot root;
  if (!baseDir.empty()) {
    std::error_code ec;
    root.dir = fs::weakly_canonical(fs::path(baseDir), ec);
    // A folder that cannot be resolved is treated as none, so external buffers are refused rather
    // than looked up somewhere else.
    if (ec) root.dir.clear();
  }
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(IgnoreImage, nullptr);
  loader.SetFsCallbacks({FileExists, ExpandFilePath, ReadWholeFile, RefuseWrite, &root});
  std::string err, warn;
  bool ok = false;
  // Exceptions from the parser or from allocation become an ordinary error, so callers need only
  // test the result.
  try {
    // The content decides between binary and text, not the file's extension; the length test keeps
    // the comparison inside short input.
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string dir = root.dir.string();
    ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(size), dir)
                : loader.LoadASCIIFromString(&model, &err, &warn, reinterpret_cast<const char*>(data),
                                             unsigned(size), dir);
  } catch (const std::exception& e) {
    err = e.what();
    ok = false;
  }
  if (!ok) {
    error = FirstLine(err);
    return false;
  }
  return true;
}

// The whole file in one read: byte by byte through a stream iterator was most of a level's
// load time.
bool ReadBytes(const std::string& path, size_t size, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  out.resize(size);
  if (!in || !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) return false;
  return in.gcount() == std::streamsize(size);
}

}  // namespace

// All or nothing: one bad mesh empties the output, including the meshes already built.
bool GltfLoader::LoadFromMemory(const uint8_t* data, size_t size, const std::string& baseDir,
                                std::vector<std::shared_ptr<Mesh>>& out, std::string& error) {
  out.clear();
  tinygltf::Model model;
  if (!Parse(data, size, baseDir, model, error)) return false;
  for (size_t i = 0; i < model.meshes.size(); ++i) {
    auto mesh = std::make_shared<Mesh>();
    // Unnamed meshes are numbered by their place in the file, so "mesh2" stays "mesh2" even when
    // an earlier mesh was dropped.
    mesh->name = model.meshes[i].name.empty() ? "mesh" + std::to_string(i) : model.meshes[i].name;
    std::string why;
    if (!BuildMesh(model, model.meshes[i], *mesh, why)) {
      out.clear();
      error = "mesh '" + mesh->name + "': " + why;
      return false;
    }
    // A mesh of only points or lines ends up with no triangles and is left out without an error.
    if (!mesh->triangles.empty()) out.push_back(std::move(mesh));
  }
  if (out.empty()) {
    error = "no triangle meshes";
    return false;
  }
  return true;
}

bool GltfLoader::LoadSceneFromMemory(const uint8_t* data, size_t size, const std::string& baseDir,
                                     size_t maxVertices, GltfScene& out, std::string& error) {
  out = GltfScene();
  tinygltf::Model model;
  if (!Parse(data, size, baseDir, model, error)) return false;
  for (const tinygltf::Material& m : model.materials) {
    GltfMaterial mat;
    mat.name = m.name;
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) {
      // Tested before clamping because NaN passes through a clamp unchanged. A finite 1.7 simply
      // becomes 1.
      for (double c : f)
        if (!std::isfinite(c)) {
          error = "material '" + m.name + "' has a base colour that is not finite";
          return false;
        }
      auto unit = [](double c) { return float(std::clamp(c, 0.0, 1.0)); };
      mat.baseColor = Color(unit(f[0]), unit(f[1]), unit(f[2]), unit(f[3]));
    }
    mat.textured = m.pbrMetallicRoughness.baseColorTexture.index >= 0;
    // One entry per material in file order, used or not, so a primitive's material index works
    // here directly.
    out.materials.push_back(std::move(mat));
  }
  std::vector<Placed> placed;
  if (!WalkNodes(model, placed, error)) return false;
  // Sizes first, from the accessors alone: a model too big is refused before it is read.
  size_t total = 0;
  // Counts per placement, not per mesh: 1000 vertices drawn by three nodes count as 3000, just as
  // many as would be created.
  for (const Placed& p : placed) {
    const tinygltf::Node& node = model.nodes[size_t(p.node)];
    if (node.mesh < 0) continue;
    if (size_t(node.mesh) >= model.meshes.size()) {
      error = "node " + std::to_string(p.node) + " draws mesh " + std::to_string(node.mesh) + ", which does not exist";
      return false;
    }
    for (const tinygltf::Primitive& prim : model.meshes[size_t(node.mesh)].primitives) {
      if (!Drawn(prim.mode)) continue;
      size_t count = 0;
      if (!PositionCount(model, prim, count)) {
        error = "a primitive of mesh " + std::to_string(node.mesh) + " has no positions";
        return false;
      }
      // When the sum overflows, Add has already stored the wrapped value in total, so it is
      // replaced by the largest number and cannot look small.
      if (!Add(total, count, total)) total = std::numeric_limits<size_t>::max();
    }
  }
  if (total > maxVertices) {
    error = "the model has " + std::to_string(total) + " vertices, more than the " + std::to_string(maxVertices) +
            " a level can hold";
    return false;
  }
  // Mesh indices need no second check here, as the counting pass visited the same nodes and
  // refused bad ones.
  for (const Placed& p : placed) {
    const tinygltf::Node& node = model.nodes[size_t(p.node)];
    if (node.mesh < 0) continue;
    const tinygltf::Mesh& mesh = model.meshes[size_t(node.mesh)];
    for (const tinygltf::Primitive& prim : mesh.primitives) {
      if (!Drawn(prim.mode)) continue;  // points and lines cannot be painted
      GltfScenePrimitive out1;
      out1.nodeName = node.name.empty() ? "node" + std::to_string(p.node) : node.name;
      out1.node = p.node;
      std::string why;
      if (!PlacePrimitive(model, prim, p.world, out1, why)) {
        error = "mesh '" + (mesh.name.empty() ? std::to_string(node.mesh) : mesh.name) + "': " + why;
        out = GltfScene();
        return false;
      }
      // Happens when all triangles repeat a vertex or the list is too short. Its vertices are not
      // added, so vertexCount can be below the total counted above.
      if (out1.mesh->triangles.empty()) continue;
      out.vertexCount += out1.mesh->vertices.size();
      out.primitives.push_back(std::move(out1));
    }
  }
  if (out.primitives.empty()) {
    error = "the scene draws no triangles";
    out = GltfScene();
    return false;
  }
  return true;
}

bool GltfLoader::LoadSceneFile(const std::string& path, size_t maxVertices, GltfScene& out, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = "cannot open the file";
    return false;
  }
  if (size > MaxBufferBytes) {
    error = "file too large";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadBytes(path, size_t(size), bytes)) {
    error = "read error";
    return false;
  }
  fs::path dir = fs::path(path).parent_path();
  // A bare file name has no parent, and an empty folder would mean that external buffers are
  // refused; "." keeps the files beside it reachable.
  if (dir.empty()) dir = ".";
  return LoadSceneFromMemory(bytes.data(), bytes.size(), dir.string(), maxVertices, out, error);
}

// The failures gather in one reason and leave by a single exit, which clears the output and adds
// the path, so the output is empty even when the file could not be opened.
bool GltfLoader::Load(const std::string& path, std::vector<std::shared_ptr<Mesh>>& out, std::string& error) {
  std::string reason;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    reason = "cannot open the file";
  } else if (size > MaxBufferBytes) {
    reason = "file too large";
  } else {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, size_t(size), bytes))
      reason = "read error";
    else {
      fs::path dir = fs::path(path).parent_path();
      if (dir.empty()) dir = ".";
      if (LoadFromMemory(bytes.data(), bytes.size(), dir.string(), out, reason)) return true;
    }
  }
  out.clear();
  error = "Cannot read glTF model '" + path + "': " + reason;
  return false;
}

}  // namespace Engine
