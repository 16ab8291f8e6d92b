/*
 * Holds colours as floats for arithmetic and as bytes for compact storage, with conversions both
 * ways. Float channels are not limited to 0..1 by the operators or LerpUnclamped; the clamp comes
 * in ToColor32, through ChannelToByte. The functions that return a Color32 by value or build on
 * ChannelToByte are defined at the end, once both are declared.
 */
#pragma once
// Float colours and 8-bit vertex colours, with the game's conversion rules.
#include <algorithm>
#include <cstdint>

namespace Engine {

struct Color32;

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr Color() = default;
  // Alpha defaults to 1 here, while a default-constructed Color is fully transparent black.
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // The operators work on alpha too: White() + White() has alpha 2, and scaling by 0.5 halves the
  // opacity along with the colour.
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;

  // Squared distance as 4-vectors; grouping treats colours closer than 1e-10 as equal.
  constexpr float SqrDistance(const Color& o) const {
    float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
    return dr * dr + dg * dg + db * db + da * da;
  }
  // The limit is on the squared distance, so it stands for a distance of 1e-5. A NaN channel makes
  // the comparison false.
  constexpr bool ApproximatelyEquals(const Color& o) const { return SqrDistance(o) < 1e-10f; }

  static Color Lerp(const Color& x, const Color& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return LerpUnclamped(x, y, t);
  }
  static constexpr Color LerpUnclamped(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }

  Color32 ToColor32() const;

  // Hue, saturation and value in 0..1; alpha 1.
  static Color HSVToRGB(float h, float s, float v);
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

  constexpr bool operator==(const Color32&) const = default;
  // Paint compares only the colour, not its coverage.
  constexpr bool SameColor(const Color32& o) const { return r == o.r && g == o.g && b == o.b; }

  // Red sits in the lowest byte whatever the machine's byte order: {1, 2, 3, 4} packs to
  // 0x04030201. FromPacked must keep the same order.
  constexpr uint32_t Packed() const {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
  }
  static constexpr Color32 FromPacked(uint32_t v) {
    return {uint8_t(v & 0xff), uint8_t((v >> 8) & 0xff), uint8_t((v >> 16) & 0xff),
            uint8_t(v >> 24)};
  }

  constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

// Clamp to 0..1, times 255, truncated toward zero.
inline uint8_t ChannelToByte(float v) {
  if (!(v > 0.0f)) return 0;  // also maps NaN to 0
  // Caught before the cast, as converting a float too large for a byte is undefined. Below 1,
  // truncation makes 0.5 * 255 = 127.5 into 127.
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f);
}

inline Color Color::HSVToRGB(float h, float s, float v) {
  // Keeps only the fraction of the hue, so 1.25 becomes 0.25 and -0.25 becomes 0.75 after the next
  // line.
  h = h - float(int(h));
  if (h < 0) h += 1;
  float hh = h * 6.0f;
  // The modulo matters when a tiny negative hue rounds up to exactly 1: hh is then 6, which goes
  // back to sector 0. Hue 0.25 with s = v = 1 gives hh 1.5, sector 1, f 0.5 and the colour {0.5,
  // 1, 0}.
  int sector = int(hh) % 6;
  float f = hh - float(int(hh));
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

inline Color32 Color::ToColor32() const {
  return {ChannelToByte(r), ChannelToByte(g), ChannelToByte(b), ChannelToByte(a)};
}

}  // namespace Engine
