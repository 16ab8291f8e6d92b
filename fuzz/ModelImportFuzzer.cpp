// Arbitrary bytes made into a level the way vermelo-import makes one, in memory (nothing is
// written and no picture drawn). A build either fails with a one-line reason or gives a level
// the game can play: 3 to 8 distinct colour groups, every target a whole mesh of finite
// vertices standing on the stage, within the vertex budget.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "shell/ModelImport.h"

namespace {
std::string modelDir;
// Smaller than a level's budget so that each input stays quick; the code paths are the same.
constexpr size_t kBudget = 20000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::QuietLog();
  modelDir = Fuzz::PrivateDataDirectory("vermelo-fuzz-model-import");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelImport::BuildOptions options;
  options.vertexBudget = kBudget;
  ModelImport::Level level;
  std::string error;
  if (!ModelImport::BuildFromMemory(data, size, modelDir, "Fuzzed", options, level, error)) {
    FUZZ_CHECK(!error.empty(), "a failed build gives its reason");
    FUZZ_CHECK(error.find('\n') == std::string::npos, error);
    return 0;
  }
  FUZZ_CHECK(level.groups.size() >= size_t(ModelImport::kMinGroups) && level.groups.size() <= size_t(ModelImport::kMaxGroups),
             "3 to 8 colour groups");
  std::set<std::string> colours, names;
  for (const auto& c : level.groups) colours.insert(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
  FUZZ_CHECK(colours.size() == level.groups.size(), "the groups' colours are distinct");
  size_t vertices = 0;
  for (const auto& t : level.targets) {
    FUZZ_CHECK(names.insert(t.name).second, "target names are unique: " + t.name);
    FUZZ_CHECK(colours.count(std::to_string(t.color.r) + "," + std::to_string(t.color.g) + "," + std::to_string(t.color.b)),
               "a target's colour is its group's");
    const auto& m = *t.mesh;
    FUZZ_CHECK(!m.triangles.empty() && m.triangles.size() % 3 == 0, t.name);
    FUZZ_CHECK(m.normals.size() == m.vertices.size(), t.name);
    for (uint32_t i : m.triangles) FUZZ_CHECK(i < m.vertices.size(), t.name);
    for (const auto& v : m.vertices) {
      FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), t.name);
      FUZZ_CHECK(v.y > -1e-3f && v.y < 1.81f && std::hypot(v.x, v.z) < 0.96f, "the model stands on the stage");
    }
    vertices += m.vertices.size();
  }
  FUZZ_CHECK(vertices == level.vertices && vertices <= kBudget, "within the vertex budget");
  return 0;
}
