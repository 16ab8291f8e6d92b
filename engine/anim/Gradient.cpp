/*
 * Evaluates a gradient from two independent key lists. The setters and a reading Fields sort both
 * lists by time, and Locate depends on that order when it looks for the segment around a time.
 * Colour and alpha are located separately, so their keys need not share times or counts.
 */
#include "engine/anim/Gradient.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"

namespace Engine {

void GradientColorKey::Fields(Archive& ar) {
  ar("color", color);
  ar("time", time);
}

void GradientAlphaKey::Fields(Archive& ar) {
  ar("alpha", alpha);
  ar("time", time);
}

Gradient::Gradient()
    : colors{{Color::White(), 0}, {Color::White(), 1}}, alphas{{1, 0}, {1, 1}} {}

namespace {

// The sort is stable, so keys with equal times keep their given order, which decides the two sides
// of a hard step.
template <class Key>
void SortKeys(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Index of the segment start and the blend factor towards the next key.
template <class Key>
std::pair<size_t, float> Locate(const std::vector<Key>& keys, float t) {
  // The list must not be empty here; Evaluate checks that before each call.
  if (t <= keys.front().time) return {0, 0.0f};
  if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
  // With keys at 0, 0.5, 0.5 and 1, a time of 0.5 stops at index 2, the later twin, and 0.75 gives
  // index 2 with factor 0.5.
  size_t i = 0;
  while (i + 1 < keys.size() && keys[i + 1].time <= t) ++i;
  float span = keys[i + 1].time - keys[i].time;
  return {i, span > 0 ? (t - keys[i].time) / span : 0.0f};
}

}  // namespace

Color Gradient::Evaluate(float time) const {
  // NaN would fail both end comparisons in Locate, so non-finite times count as 0.
  if (!std::isfinite(time)) time = 0;
  Color out = Color::White();
  if (!colors.empty()) {
    auto [i, f] = Locate(colors, time);
    const Color& a = colors[i].color;
    // The last key has no successor, so the clamped index blends it with itself.
    const Color& b = colors[std::min(i + 1, colors.size() - 1)].color;
    out = Color::LerpUnclamped(a, b, f);
  }
  out.a = 1;
  if (!alphas.empty()) {
    auto [i, f] = Locate(alphas, time);
    float a = alphas[i].alpha;
    float b = alphas[std::min(i + 1, alphas.size() - 1)].alpha;
    out.a = a + (b - a) * f;
  }
  return out;
}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
  colors = std::move(keys);
  SortKeys(colors);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
  alphas = std::move(keys);
  SortKeys(alphas);
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  SetColorKeys(std::move(colorKeys));
  SetAlphaKeys(std::move(alphaKeys));
}

void Gradient::Fields(Archive& ar) {
  ar("colorKeys", colors);
  ar("alphaKeys", alphas);
  if (ar.IsReading()) {
    SortKeys(colors);
    SortKeys(alphas);
  }
}

}  // namespace Engine
