/*
 * Draws a blob shadow as one vertex-coloured disc, built in Awake and never rebuilt afterwards by
 * this component. LateUpdate moves and scales that disc under the controller's current level.
 * Measuring walks every vertex of the level's parts, so it runs only when the level changes, and
 * the results stay in radius and bottom. The later frames only apply the level's current position
 * and scale to them.
 */
#include "core/GroundShadow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/CoreController.h"
#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

using namespace Engine;

VERMELO_COMPONENT(GroundShadow, "GroundShadow");

void GroundShadow::Fields(Archive& ar) {
  ar("core", core);
  ar("darkness", darkness);
  ar("spread", spread);
}

std::shared_ptr<Mesh> GroundShadow::MakeDisc(float darkness, int rings, int segments) {
  auto m = std::make_shared<Mesh>();
  m->name = "GroundShadow";
  m->vertices.push_back({0, 0, 0});
  m->normals.push_back({0, 1, 0});
  const auto a0 = uint8_t(std::clamp(darkness, 0.0f, 1.0f) * 255);
  m->colors32.push_back(Color32(0, 0, 0, a0));
  for (int r = 1; r <= rings; ++r) {
    const float t = float(r) / float(rings);
    // At the rim both the value and the slope reach zero. Halfway out, t is 0.5 and fall is 0.75 *
    // 0.75 = 0.5625, so a centre alpha of 76 becomes 42.
    const float fall = (1 - t * t) * (1 - t * t);  // soft middle, no visible rim
    for (int s = 0; s < segments; ++s) {
      const float a = 6.2831853f * float(s) / float(segments);
      m->vertices.push_back({t * std::cos(a), 0, t * std::sin(a)});
      m->normals.push_back({0, 1, 0});
      m->colors32.push_back(Color32(0, 0, 0, uint8_t(float(a0) * fall)));
    }
  }
  // Vertex 0 is the centre, and ring r starts at 1 + (r - 1) * segments. The modulo joins the last
  // segment to the first: with 48 segments, at(1, 48) is vertex 1 again.
  auto at = [&](int r, int s) { return r == 0 ? 0u : uint32_t(1 + (r - 1) * segments + (s % segments)); };
  for (int s = 0; s < segments; ++s) m->triangles.insert(m->triangles.end(), {at(0, 0), at(1, s + 1), at(1, s)});
  for (int r = 1; r < rings; ++r)
    for (int s = 0; s < segments; ++s)
      m->triangles.insert(m->triangles.end(),
                          {at(r, s), at(r, s + 1), at(r + 1, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
  m->MarkGeometryDirty();
  return m;
}

void GroundShadow::Awake() {
  if (auto* f = GetComponent<MeshFilter>()) f->SetMesh(MakeDisc(darkness));
}

void GroundShadow::LateUpdate() {
  CoreController* c = core.get();
  Level* level = c ? c->CurrentLevelInstance.get() : nullptr;
  MeshRenderer* r = GetComponent<MeshRenderer>();
  if (r) r->SetEnabled(level != nullptr);
  if (!level) {
    // Forgetting the level makes it count as new, and be measured again, when one returns.
    measured = nullptr;
    return;
  }
  if (measured.get() != level) {
    // The footprint in the level's own space: how far the parts reach from its turning axis.
    measured = level;
    float reach = 0, low = std::numeric_limits<float>::max();
    for (LevelPaintTarget* t : level->Targets) {
      if (!t->mesh) continue;
      // Going through the level's inverse matrix cancels its own turn and scale, so the footprint
      // is the same whatever pose the level has at this moment.
      const Matrix4x4 toLevel = glm::inverse(level->transform()->localToWorldMatrix()) *
                                t->transform()->localToWorldMatrix();
      for (const Vector3& v : t->mesh->vertices) {
        const Vector3 p = Vector3(toLevel * Vector4(v, 1));
        reach = std::max(reach, std::sqrt(p.x * p.x + p.z * p.z));
        low = std::min(low, p.y);
      }
    }
    radius = reach > 0 ? reach : 1;
    bottom = low == std::numeric_limits<float>::max() ? 0 : low;
  }
  Transform* lt = level->transform();
  const Vector3 scale = lt->lossyScale();
  // The small lift is added after the transform, in world units, so the level's scale does not
  // change it.
  transform()->SetPosition(lt->TransformPoint({0, bottom, 0}) + Vector3(0, 0.002f, 0));
  // The wider horizontal axis decides, and a mirrored (negative) scale counts by its size. A
  // radius of 2 with spread 1.1 and scale 0.5 gives 1.1.
  const float s = radius * spread * std::max(std::fabs(scale.x), std::fabs(scale.z));
  transform()->localScale = {s, 1, s};
}
