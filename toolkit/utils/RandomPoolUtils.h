#pragma once
// Weighted draws from a list of elements. A pool is a list of std::optional entries so that it
// can hold empty entries (std::nullopt), as designer-filled lists may; empty entries are never
// drawn and count for nothing in the weight sum. The empty value returned when nothing can be
// drawn is T{} (a null pointer when T is a pointer type).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/base/Random.h"
#include "toolkit/utils/RandomExtensions.h"

namespace Kesto::Toolkit {

template <typename T>
struct RandomPoolElement {
  T element{};
  int32_t weight = 1;
};

template <typename T>
using RandomPool = std::vector<std::optional<RandomPoolElement<T>>>;

class RandomPoolUtils {
public:
  RandomPoolUtils() = delete;

  // Sum of all weights, zero and negative ones included, clamped to the int32 range rather
  // than wrapping around.
  template <typename T>
  static int32_t getPoolMaxValue(const RandomPool<T>& pool) {
    int64_t total = 0;
    for (const auto& entry : pool)
      if (entry) total += entry->weight;
    return static_cast<int32_t>(std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }

  // Draws r from 0 to the weight sum, both included, and returns the first positive-weight
  // entry whose running sum reaches r. r = 0 also falls to the first entry, so weights 1 and 1
  // give the first element 2/3 of the draws. Kept on purpose: tuned weights assume it.
  template <typename T>
  static T DrawElementFromPool(Engine::Random& random, const RandomPool<T>& pool) {
    int32_t r = RandomExtensions::MinMax(random, 0, getPoolMaxValue(pool));
    int64_t sum = 0;
    for (const auto& entry : pool) {
      if (!entry || entry->weight <= 0) continue;
      sum += entry->weight;
      if (sum >= r) return entry->element;
    }
    return T{};
  }
};

}  // namespace Kesto::Toolkit
