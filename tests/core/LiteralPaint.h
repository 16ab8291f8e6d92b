/*
 * Keeps a surface as two parallel arrays, vertex positions and colours, with a count of the
 * vertices that hold matching paint. Alpha 0 marks a bare vertex throughout. Only ApplyPaint and
 * Fill set the count; fading and recolouring leave it until the next splash recounts.
 */
#pragma once
// The paint surface's algorithms written the plain way: every splash visits and recounts every
// vertex, every fade visits every painted vertex, every change hands over the whole array.
// The equivalence test and the benchmarks check the faster passes against it; not used by the game.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"

struct LiteralPaint {
  std::vector<Engine::Vector3> verts;
  std::vector<Engine::Color32> vertColors;
  Engine::Color32 bgColor{255, 255, 255, 0};
  // Alpha 0 means no target: any paint then counts, and Fade runs only when forced.
  Engine::Color32 targetColor32{0, 0, 0, 0};
  bool ForceEvaporation = false;
  bool LockColor = false;
  float evapSpeed = 0;
  int32_t TotalVertexCount = 0;
  int32_t PaintedVertexCount = 0;
  std::vector<Engine::Color32> uploaded;  // what the mesh was last given
  int uploads = 0;

  // The argument is moved away first, so the sizes come from verts, which must stay declared ahead
  // of the other members.
  explicit LiteralPaint(std::vector<Engine::Vector3> v)
      : verts(std::move(v)), vertColors(verts.size(), Engine::Color32(0, 0, 0, 0)),
        TotalVertexCount(int32_t(verts.size())) {}

  void Upload() {
    uploaded = vertColors;
    ++uploads;
  }

  void ApplyPaint(const Engine::Matrix4x4& toLocal, const Engine::Vector3& position, float innerRadius,
                  float outerRadius, const Engine::Color& color) {
    using namespace Engine;
    Vector3 p = Vector3(toLocal * Vector4(position, 1));
    // With w = 0 only the matrix's scale and turn apply, not its shift: a matrix that halves
    // lengths makes 0.2 into 0.1.
    float R = glm::length(Vector3(toLocal * Vector4(outerRadius, 0, 0, 0)));
    float h = outerRadius > 0 ? R * innerRadius / outerRadius : 0;
    float R2 = R * R, h2 = h * h;
    Color32 c = color.ToColor32();
    const bool hasTarget = targetColor32.a != 0;
    PaintedVertexCount = 0;
    for (size_t i = 0; i < verts.size(); ++i) {
      Vector3 d = verts[i] - p;
      float d2 = glm::dot(d, d);
      Color32& v = vertColors[i];
      if (d2 <= R2) {
        uint8_t oldAlpha = v.a;
        v = c;
        if (d2 < h2) {
          v.a = 255;
        } else {
          float ring = R - h;
          // Falls from 255 at h to 0 at R. With h = 1, R = 2 and a distance of 1.25 it is 191.25,
          // cut to 191.
          float mf = ring > 0 ? 255.0f - (std::sqrt(d2) - h) * 255.0f / ring : 0.0f;
          int m = int(std::min(std::max(mf, 0.0f), 255.0f));
          if (m >= oldAlpha) v.a = uint8_t(m);
        }
      }
      if (v.a > 0 && (!hasTarget || v.SameColor(targetColor32))) ++PaintedVertexCount;
    }
    Upload();
  }

  void Fill(Engine::Color32 color) {
    for (auto& v : vertColors) v = color;
    PaintedVertexCount = TotalVertexCount;
    Upload();
  }

  void UpdateTargetAndVertexColors(Engine::Color32 color) {
    for (auto& v : vertColors)
      if (v.SameColor(targetColor32)) {
        v.r = color.r;
        v.g = color.g;
        v.b = color.b;
      }
    Upload();
    // Comes after the loop, which finds its vertices by the old target.
    targetColor32 = color;
  }

  void SetBGColor(const Engine::Color& color) {
    bgColor = color.ToColor32();
    bgColor.a = 0;
    for (auto& v : vertColors)
      if (v.a == 0) v = bgColor;
    Upload();
  }

  void Fade(float deltaTime) {
    using namespace Engine;
    const bool hasTarget = targetColor32.a != 0;
    if (!hasTarget && !ForceEvaporation) return;
    const Color32 T = LockColor ? targetColor32 : bgColor;
    const float maxDelta = deltaTime * evapSpeed;
    auto step = [maxDelta](uint8_t from, uint8_t to) {
      float f = MoveTowards(float(from), float(to), maxDelta);
      // Cutting the fraction favours falling: with a delta of 0.5, 10 drops to 9 on the way to 0
      // but stays 10 on the way to 20.
      return uint8_t(int(f));
    };
    for (auto& v : vertColors) {
      if (v.a == 0) continue;
      if (!ForceEvaporation && v.SameColor(targetColor32)) continue;
      Color32 next(step(v.r, T.r), step(v.g, T.g), step(v.b, T.b), step(v.a, T.a));
      // A vertex that has reached the background is bare again, and later fades skip it.
      if (next.SameColor(bgColor)) next.a = 0;
      v = next;
    }
    Upload();
  }
};
