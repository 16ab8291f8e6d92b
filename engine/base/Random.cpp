#include "engine/base/Random.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t& GlobalState() {
  static uint64_t state =
      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ 0x5eed5eedull;
  return state;
}
}  // namespace

// The shared generator is derived from the seed without drawing from the global source, so
// the sequence of seeds handed to new generators does not depend on who used Shared() first.
void Random::SetGlobalSeed(uint64_t seed) {
  GlobalState() = seed;
  Shared() = Random(seed ^ 0xa5a5a5a5a5a5a5a5ull);
}

uint64_t Random::NextGlobalSeed() { return SplitMix(GlobalState()); }

Random& Random::Shared() {
  static Random shared(GlobalState() ^ 0xa5a5a5a5a5a5a5a5ull);
  return shared;
}

Random::Random() : Random(NextGlobalSeed()) {}

Random::Random(uint64_t seed) {
  for (auto& w : s) w = SplitMix(seed);
}

uint64_t Random::NextU64() {
  uint64_t result = Rotl(s[1] * 5, 7) * 9;
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 45);
  return result;
}

double Random::NextDouble() { return double(NextU64() >> 11) * 0x1.0p-53; }

int32_t Random::Next() {
  // Like the platform generator: non-negative and below int32 max.
  return int32_t(NextDouble() * 2147483647.0);
}

int32_t Random::Next(int32_t maxExclusive) {
  if (maxExclusive <= 0) return 0;
  return int32_t(NextDouble() * maxExclusive);
}

int32_t Random::Next(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  int64_t range = int64_t(maxExclusive) - minInclusive;
  return int32_t(minInclusive + int64_t(NextDouble() * double(range)));
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  float v = float(double(min) + (double(max) - double(min)) * NextDouble());
  // Rounding to float can land on max itself; the range excludes it.
  return v >= max ? std::nextafter(max, min) : v;
}

std::vector<uint8_t> Random::SaveState() const {
  std::vector<uint8_t> bytes(sizeof(s));
  std::memcpy(bytes.data(), s.data(), sizeof(s));
  return bytes;
}

bool Random::RestoreState(const std::vector<uint8_t>& bytes) {
  if (bytes.size() != sizeof(s)) return false;
  std::array<uint64_t, 4> next{};
  std::memcpy(next.data(), bytes.data(), sizeof(s));
  if (next[0] == 0 && next[1] == 0 && next[2] == 0 && next[3] == 0) return false;
  s = next;
  return true;
}

}  // namespace Engine
