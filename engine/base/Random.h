#pragma once
// The run time's pseudo-random generator (xoshiro256**). Every generator that is not given a
// seed draws one from a global source, which `--seed` fixes so whole runs repeat.
#include <array>
#include <cstdint>
#include <vector>

namespace Engine {

class Random {
public:
  Random();                       // seeded from the global source
  explicit Random(uint64_t seed);

  double NextDouble();            // [0, 1)
  int32_t Next();                 // [0, 2^31 - 1)
  int32_t Next(int32_t maxExclusive);
  int32_t Next(int32_t minInclusive, int32_t maxExclusive);
  float Range(float min, float max);  // [min, max)
  uint64_t NextU64();

  std::vector<uint8_t> SaveState() const;
  // False when the bytes are not a saved state; the generator is then unchanged.
  bool RestoreState(const std::vector<uint8_t>& bytes);

  static void SetGlobalSeed(uint64_t seed);
  static uint64_t NextGlobalSeed();
  // The process-wide generator for code that has no generator of its own.
  static Random& Shared();

private:
  std::array<uint64_t, 4> s{};
};

}  // namespace Engine
