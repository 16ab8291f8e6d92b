#include "core/Paintable.h"

#include <cmath>

#include "core/PaintController.h"
#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(Paintable, "Paintable");

void Paintable::Fields(Archive& ar) {
  ar("mesh", mesh);
  ar("renderer", renderer);
  ar("ForceEvaporation", ForceEvaporation);
  ar("LockColor", LockColor);
}

void Paintable::Awake() {
  if (!mesh) mesh = GetComponent<MeshFilter>();
  if (!renderer) renderer = GetComponent<MeshRenderer>();
  PaintController* pc = PaintController::Instance();
  if (renderer && pc && pc->paintMaterial) renderer->SetSharedMaterial(pc->paintMaterial);
  evapSpeed = pc ? pc->EvaporationSpeed() : 0;
  verts.clear();
  if (mesh && mesh->sharedMesh()) verts = mesh->mesh()->vertices;
  vertColors.assign(verts.size(), Color32(0, 0, 0, 0));
  TotalVertexCount = int32_t(verts.size());
}

void Paintable::Upload() {
  if (!mesh) return;
  const auto& m = mesh->mesh();
  if (!m) return;
  m->colors32 = vertColors;
  m->MarkColorsDirty();
}

void Paintable::ApplyPaint(const Vector3& position, float innerRadius, float outerRadius,
                           const Color& color) {
  Matrix4x4 toLocal = transform()->worldToLocalMatrix();
  Vector3 p = Vector3(toLocal * Vector4(position, 1));
  float R = glm::length(Vector3(toLocal * Vector4(outerRadius, 0, 0, 0)));
  // A zero outer radius would divide by zero; it paints nothing but the exact centre.
  float h = outerRadius > 0 ? R * innerRadius / outerRadius : 0;
  float R2 = R * R, h2 = h * h;
  Color32 c = color.ToColor32();
  const bool hasTarget = targetColor32.a != 0;
  PaintedVertexCount = 0;
  const size_t n = verts.size();
  for (size_t i = 0; i < n; ++i) {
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
        float mf = ring > 0 ? 255.0f - (std::sqrt(d2) - h) * 255.0f / ring : 0.0f;
        int m = int(mf);  // toward zero
        m = m < 0 ? 0 : (m > 255 ? 255 : m);
        if (m >= oldAlpha) v.a = uint8_t(m);
      }
    }
    if (v.a > 0 && (!hasTarget || v.SameColor(targetColor32))) ++PaintedVertexCount;
  }
  Upload();
}

void Paintable::Fill(Color32 color) {
  for (auto& v : vertColors) v = color;
  PaintedVertexCount = TotalVertexCount;
  Upload();
}

void Paintable::UpdateTargetAndVertexColors(Color32 color) {
  for (auto& v : vertColors)
    if (v.SameColor(targetColor32)) {
      v.r = color.r;
      v.g = color.g;
      v.b = color.b;
    }
  Upload();
  targetColor32 = color;
}

void Paintable::SetTargetColor(const Color& color) { targetColor32 = color.ToColor32(); }

void Paintable::SetBGColor(const Color& color) {
  bgColor = color.ToColor32();
  bgColor.a = 0;
  for (auto& v : vertColors)
    if (v.a == 0) v = bgColor;
  Upload();
}

void Paintable::Update() { Fade(Time::deltaTime()); }

void Paintable::Fade(float deltaTime) {
  const bool hasTarget = targetColor32.a != 0;
  if (!hasTarget && !ForceEvaporation) return;
  const Color32 T = LockColor ? targetColor32 : bgColor;
  const float maxDelta = deltaTime * evapSpeed;
  auto step = [maxDelta](uint8_t from, uint8_t to) {
    float f = MoveTowards(float(from), float(to), maxDelta);
    return uint8_t(int(f));  // toward zero, always inside 0..255
  };
  for (auto& v : vertColors) {
    if (v.a == 0) continue;
    if (!ForceEvaporation && v.SameColor(targetColor32)) continue;
    Color32 next(step(v.r, T.r), step(v.g, T.g), step(v.b, T.b), step(v.a, T.a));
    if (next.SameColor(bgColor)) next.a = 0;
    v = next;
  }
  Upload();
}
