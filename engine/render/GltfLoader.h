#pragma once
// Level models as designers export them: glTF 2.0 (text or binary). Two views of a file:
// Load gives each glTF mesh as one engine mesh of its triangle primitives (positions, normals,
// vertex colours); LoadScene walks the scene's node tree and gives every drawn primitive placed
// in model space with its material's colour, which is what turning any model into a level needs.
// The file is outside input: every accessor is bounds-checked here, external buffers are read
// only from inside the model's own folder, and a bad file is an error with a reason.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace Engine {

// One drawn primitive of a scene, its node's whole transform applied.
struct GltfScenePrimitive {
  std::string nodeName;      // the node that draws it ("node<N>" when unnamed)
  int node = -1;             // that node's index in the file
  int material = -1;         // index into GltfScene::materials, -1 for the default material
  std::shared_ptr<Mesh> mesh;  // model space; normals computed when the file has none
  bool hasColors = false;      // the file gave COLOR_0 (kept in mesh->colors32)
};

struct GltfMaterial {
  std::string name;
  Color baseColor{1, 1, 1, 1};  // base colour factor; textures are not read
  bool textured = false;        // has a base colour texture, whose pixels are not read
};

struct GltfScene {
  std::vector<GltfMaterial> materials;
  std::vector<GltfScenePrimitive> primitives;
  size_t vertexCount = 0;
};

class GltfLoader {
public:
  // Biggest buffer file read beside a model; real levels are a few megabytes.
  static constexpr size_t MaxBufferBytes = size_t(256) << 20;

  // False with the reason in `error`. `baseDir` is where external buffers are looked up; empty
  // means the data must be self-contained (binary chunk or data: addresses).
  static bool LoadFromMemory(const uint8_t* data, size_t size, const std::string& baseDir,
                             std::vector<std::shared_ptr<Mesh>>& out, std::string& error);
  // The scene a viewer shows (the default one, else the first; every root node when the file
  // has no scenes). Triangle lists, strips and fans are read; points and lines are skipped.
  // A scene of more than `maxVertices` vertices is refused before its vertices are read, the
  // error naming its size. Node graphs must be trees: a node reached twice is an error.
  static bool LoadSceneFromMemory(const uint8_t* data, size_t size, const std::string& baseDir, size_t maxVertices,
                                  GltfScene& out, std::string& error);
  // The error is only the reason; the caller names the file.
  static bool LoadSceneFile(const std::string& path, size_t maxVertices, GltfScene& out, std::string& error);
  // The error names the file: "Cannot read glTF model '<path>': <reason>".
  static bool Load(const std::string& path, std::vector<std::shared_ptr<Mesh>>& out, std::string& error);
};

}  // namespace Engine
