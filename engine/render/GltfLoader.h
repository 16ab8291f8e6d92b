#pragma once
// Level models as designers export them: glTF 2.0 (text or binary). Each glTF mesh becomes one
// engine mesh holding its triangle primitives, with positions, normals and vertex colours; the
// rest of the file (materials, images, animations, node transforms) is not used by the game.
// The file is outside input: every accessor is bounds-checked here, external buffers are read
// only from inside the model's own folder, and a bad file is an error with a reason.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace Engine {

class GltfLoader {
public:
  // Biggest buffer file read beside a model; real levels are a few megabytes.
  static constexpr size_t MaxBufferBytes = size_t(256) << 20;

  // False with the reason in `error`. `baseDir` is where external buffers are looked up; empty
  // means the data must be self-contained (binary chunk or data: addresses).
  static bool LoadFromMemory(const uint8_t* data, size_t size, const std::string& baseDir,
                             std::vector<std::shared_ptr<Mesh>>& out, std::string& error);
  // The error names the file: "Cannot read glTF model '<path>': <reason>".
  static bool Load(const std::string& path, std::vector<std::shared_ptr<Mesh>>& out, std::string& error);
};

}  // namespace Engine
