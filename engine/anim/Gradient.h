#pragma once
// A colour over a 0..1 span, as designers draw it: colour keys and alpha keys kept apart,
// each joined linearly and held at the end values outside the first and last key. Keys are
// kept sorted by time.
#include <vector>

#include "engine/base/Color.h"

namespace Engine {

class Archive;

struct GradientColorKey {
  Color color = Color::White();  // alpha ignored: alpha keys carry it
  float time = 0;

  GradientColorKey() = default;
  GradientColorKey(const Color& c, float t) : color(c), time(t) {}
  void Fields(Archive& ar);
};

struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;

  GradientAlphaKey() = default;
  GradientAlphaKey(float a, float t) : alpha(a), time(t) {}
  void Fields(Archive& ar);
};

class Gradient {
public:
  // White and opaque from 0 to 1.
  Gradient();

  Color Evaluate(float time) const;

  const std::vector<GradientColorKey>& colorKeys() const { return colors; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas; }
  void SetColorKeys(std::vector<GradientColorKey> keys);
  void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  void Fields(Archive& ar);

private:
  std::vector<GradientColorKey> colors;
  std::vector<GradientAlphaKey> alphas;
};

}  // namespace Engine
