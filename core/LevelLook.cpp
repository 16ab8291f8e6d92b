#include "core/LevelLook.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/ColorDifference.h"

using Engine::Color;

namespace {

Color Hex(uint32_t rgb) {
  return Color(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, 1);
}

// Soft and brighter stage colours first, deep ones after them for levels full of pale parts.
const uint32_t kBackgrounds[] = {0xEFE6FB, 0xDDF2E8, 0xDDEBFA, 0xFDE8D9, 0xFBF1CF, 0xFBE1EA, 0x9CCBEB,
                                 0x8ED1C0, 0xB9A6E0, 0xF5B38E, 0x34456B, 0x3E3160, 0x24524C};
// Unpainted looks: light clay first, then greys a little cooler or warmer and darker.
const uint32_t kUnpainted[] = {0xE6E3EC, 0xD6D2DE, 0xC8C3D4, 0xBCC4CC, 0xD3CCC2, 0xB3ADC2, 0xA5AEB8, 0x9C97AC, 0x8E9AA6, 0x7D7890};

// Pairs are wanted a little above the minimum, so a colour rounded in the data stays clear.
constexpr float kMargin = 2;

}  // namespace

float LevelLookMinDeltaE(const Color& unpainted, const Color& background, const std::vector<Color>& groups) {
  float m = Engine::DeltaE2000(unpainted, background);
  for (const Color& g : groups) m = std::min({m, Engine::DeltaE2000(g, unpainted), Engine::DeltaE2000(g, background)});
  return m;
}

LevelLook ChooseLevelLook(const std::string& levelName, const std::vector<Color>& groups) {
  // FNV-1a: a fixed, portable spread of names over the palette.
  uint32_t h = 2166136261u;
  for (unsigned char c : levelName) h = (h ^ c) * 16777619u;
  constexpr size_t nb = std::size(kBackgrounds);
  const size_t soft = nb - 3;  // the light stages take turns; the three deep ones are tried after them
  LevelLook best;
  best.minDeltaE = -1;
  for (size_t i = 0; i < nb; ++i) {
    size_t b = i < soft ? (h + i) % soft : i;
    for (uint32_t u : kUnpainted) {
      LevelLook look{Hex(u), Hex(kBackgrounds[b]), 0};
      look.minDeltaE = LevelLookMinDeltaE(look.unpainted, look.background, groups);
      if (look.minDeltaE >= kLevelLookMinDeltaE + kMargin) return look;
      if (look.minDeltaE > best.minDeltaE) best = look;
    }
  }
  return best;
}
