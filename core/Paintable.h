#pragma once
// Paint lives in the vertex colours of a mesh: r, g, b are the paint, a its coverage. A surface
// takes soft splashes, counts the vertices in its target colour and fades the rest back.
#include <cstdint>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Math.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

class Paintable : public Engine::Component {
public:
  Engine::Ref<Engine::MeshFilter> mesh;
  Engine::Ref<Engine::MeshRenderer> renderer;
  bool ForceEvaporation = false;
  bool LockColor = false;

  std::vector<Engine::Vector3> verts;
  std::vector<Engine::Color32> vertColors;
  Engine::Color32 bgColor{255, 255, 255, 0};
  Engine::Color32 targetColor32{0, 0, 0, 0};
  float evapSpeed = 0;
  int32_t TotalVertexCount = 0;
  int32_t PaintedVertexCount = 0;

  void Fields(Engine::Archive& ar) override;

  void ApplyPaint(const Engine::Vector3& position, float innerRadius, float outerRadius,
                  const Engine::Color& color);
  void Fill(Engine::Color32 color);
  void UpdateTargetAndVertexColors(Engine::Color32 color);
  void SetTargetColor(const Engine::Color& color);
  void SetBGColor(const Engine::Color& color);
  static bool SameColor(Engine::Color32 a, Engine::Color32 b) { return a.SameColor(b); }

  // One frame of fading (the per-frame step; public so tools and tests can drive it).
  void Fade(float deltaTime);

protected:
  void Awake() override;
  void Update() override;

private:
  void Upload();
};
