#pragma once
// Helpers over the run time's generator: coin flips, inclusive ranges, list picks, and saving a
// generator so a sequence can be resumed later (replays, restored sessions).
#include <cstdint>
#include <iterator>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "engine/base/Random.h"

namespace Kesto::Toolkit {

// A generator's saved state, as Save writes it.
class RandomState {
public:
  explicit RandomState(std::vector<uint8_t> state) : state(std::move(state)) {}
  const std::vector<uint8_t>& State() const { return state; }

private:
  std::vector<uint8_t> state;
};

class RandomExtensions {
public:
  RandomExtensions() = delete;

  static bool Bool(Engine::Random& random);

  // Both bounds included, in either order; equal bounds return at once without drawing.
  static int32_t MinMax(Engine::Random& random, int32_t n1, int32_t n2);
  // [min, max): drawn in double, and never rounded up to max on the way back to float.
  static float MinMax(Engine::Random& random, float min, float max);

  // A valid index into a list of listCount entries. An empty list has none: -1, logged.
  static int32_t ListIndex(Engine::Random& random, int32_t listCount);

  template <std::ranges::sized_range Collection>
  static int32_t ListIndex(Engine::Random& random, const Collection& collection) {
    return ListIndex(random, static_cast<int32_t>(std::ranges::size(collection)));
  }

  // A copy of a random element; the empty value of the element type for an empty list.
  template <std::ranges::forward_range List>
    requires std::ranges::sized_range<List>
  static std::ranges::range_value_t<List> ListElem(Engine::Random& random, const List& list) {
    int32_t index = ListIndex(random, list);
    if (index < 0) return std::ranges::range_value_t<List>{};
    return *std::ranges::next(std::ranges::begin(list), index);
  }

  static std::vector<uint8_t> Save(const Engine::Random& random);
  // A generator that continues the saved sequence; none when the bytes are not a saved state.
  static std::optional<Engine::Random> Restore(const std::vector<uint8_t>& bytes);
  static std::optional<Engine::Random> Restore(const RandomState& state) { return Restore(state.State()); }
};

}  // namespace Kesto::Toolkit
