#pragma once
// Models written as binary glTF 2.0 (.glb), the format the levels are stored in: one node per
// part, named, placed by its translation and rotation, drawing one mesh of one triangle
// primitive (positions, normals, optional vertex colours, indices) with one material whose base
// colour factor is the part's colour. The bytes depend only on the input, so a tool that
// rebuilds its models rewrites the same files.
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/render/GltfLoader.h"
#include "engine/render/Mesh.h"

namespace Engine {

struct GltfPart {
  std::string name;
  const Mesh* mesh = nullptr;  // in the node's own space; normals and colours are written when present
  int material = -1;           // index into GltfModelOut::materials; -1 for glTF's default (white)
  Vector3 translation{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
};

struct GltfModelOut {
  std::vector<GltfMaterial> materials;  // name and base colour; textures are never written
  std::vector<GltfPart> parts;
  // Positions and normal components are stored on a binary grid this fine (0: exactly): the
  // floats' low bits are then zero and the files pack a sixth smaller, while a level's
  // vertices move by half a micrometre at most.
  float positionStep = 1.0f / (1 << 20);
  float normalStep = 1.0f / 65536;
};

class GltfWriter {
public:
  // The whole .glb file. False with the reason in `error` for a part without a mesh or
  // triangles, indices past the last vertex, a missing material or values that are not finite.
  static bool Glb(const GltfModelOut& model, std::string& bytes, std::string& error);
};

}  // namespace Engine
