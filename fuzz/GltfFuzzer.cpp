// Arbitrary bytes loaded as a glTF level model, text or binary. A load either fails with a
// reason or gives meshes that the paint code can trust: finite positions, one normal (and, if
// any, one colour) per vertex, whole triangles whose indices all name a vertex.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GltfLoader.h"
#include "fuzz/FuzzSupport.h"

namespace {
std::string modelDir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::QuietLog();
  // External buffers resolve inside this folder; one legitimate file lives there.
  modelDir = Fuzz::PrivateDataDirectory("vermelo-fuzz-gltf");
  std::FILE* f = std::fopen((modelDir + "/tri.bin").c_str(), "wb");
  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  if (f) {
    std::fwrite(tri, sizeof tri, 1, f);
    std::fclose(f);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::shared_ptr<Engine::Mesh>> meshes;
  std::string error;
  if (!Engine::GltfLoader::LoadFromMemory(data, size, modelDir, meshes, error)) {
    FUZZ_CHECK(meshes.empty(), "a failed load hands out no mesh");
    FUZZ_CHECK(!error.empty(), "a failed load gives its reason");
    FUZZ_CHECK(error.find('\n') == std::string::npos, error);
    return 0;
  }
  FUZZ_CHECK(!meshes.empty(), "a successful load gives a mesh");
  for (const auto& mesh : meshes) {
    FUZZ_CHECK(mesh && !mesh->triangles.empty(), "no empty meshes");
    FUZZ_CHECK(mesh->triangles.size() % 3 == 0, mesh->name);
    FUZZ_CHECK(mesh->normals.size() == mesh->vertices.size(), mesh->name);
    FUZZ_CHECK(mesh->colors32.empty() || mesh->colors32.size() == mesh->vertices.size(), mesh->name);
    for (uint32_t i : mesh->triangles) FUZZ_CHECK(i < mesh->vertices.size(), mesh->name);
    for (const auto& v : mesh->vertices)
      FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), mesh->name);
    (void)mesh->bounds();
  }
  return 0;
}
