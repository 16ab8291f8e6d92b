#include "toolkit/utils/RandomExtensions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace Kesto::Toolkit {

bool RandomExtensions::Bool(Engine::Random& random) { return random.NextDouble() >= 0.5; }

int32_t RandomExtensions::MinMax(Engine::Random& random, int32_t n1, int32_t n2) {
  if (n1 == n2) return n1;
  // 64-bit so the span of the widest ranges does not overflow.
  int64_t low = std::min(n1, n2);
  int64_t span = int64_t(std::max(n1, n2)) - low + 1;
  return static_cast<int32_t>(low + random.Next() % span);
}

float RandomExtensions::MinMax(Engine::Random& random, float min, float max) {
  double value = (double(max) - double(min)) * random.NextDouble() + double(min);
  auto result = static_cast<float>(value);
  // Draws just below max in double can round to max in float; keep max out.
  if (result == max && min != max) result = std::nextafter(max, min);
  return result;
}

int32_t RandomExtensions::ListIndex(Engine::Random& random, int32_t listCount) {
  if (listCount <= 0) {
    Engine::Log::Error("Cannot pick a random index from an empty list.");
    return -1;
  }
  return MinMax(random, 0, listCount - 1);
}

std::vector<uint8_t> RandomExtensions::Save(const Engine::Random& random) { return random.SaveState(); }

std::optional<Engine::Random> RandomExtensions::Restore(const std::vector<uint8_t>& bytes) {
  Engine::Random restored(uint64_t{0});  // fixed seed: does not consume the global seed source
  if (!restored.RestoreState(bytes)) return std::nullopt;
  return restored;
}

}  // namespace Kesto::Toolkit
