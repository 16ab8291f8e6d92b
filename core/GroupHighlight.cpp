/*
 * Computes one breath value per frame and writes it, as the alpha of a highlight colour, to the
 * renderers of the current group's unfinished targets. BreathAt supplies the rhythm from the time
 * since shownSince, and LeanToward limits how strong the tint gets on each part. Everything else
 * in the level is reset in the same pass, so a finished part or a change of group needs no
 * separate cleanup while the component runs.
 */
#include "core/GroupHighlight.h"

#include <algorithm>
#include <cmath>

#include "core/CoreController.h"
#include "core/Level.h"
#include "core/Paintable.h"
#include "engine/assets/Archive.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

using namespace Engine;

VERMELO_COMPONENT(GroupHighlight, "GroupHighlight");

void GroupHighlight::Fields(Archive& ar) {
  ar("core", core);
  ar("period", period);
  ar("breaths", breaths);
  ar("rest", rest);
  ar("quietAfterThrow", quietAfterThrow);
  ar("strength", strength);
  ar("maxShift", maxShift);
}

float GroupHighlight::BreathAt(float t) const {
  // The negated comparisons also turn away NaN, and a period of zero never reaches the divisions
  // below.
  if (!(period > 0) || !(t > 0)) return 0;
  const float row = period * float(std::max(breaths, 1));
  const float cycle = row + std::max(rest, 0.0f);
  // With the defaults a row lasts 3.2 s and a cycle 5.7 s. At t = 6.5 the remainder is 0.8, half a
  // period, so the breath is at its top; from 3.2 to 5.7 it rests at 0.
  t -= cycle * std::floor(t / cycle);
  if (t >= row) return 0;
  const float phase = t / period - std::floor(t / period);
  return 0.5f - 0.5f * std::cos(phase * 6.2831853f);
}

float GroupHighlight::LeanToward(const Color& unpainted, const Color& color) const {
  const float dr = color.r - unpainted.r, dg = color.g - unpainted.g, db = color.b - unpainted.b;
  const float distance = std::sqrt(dr * dr + dg * dg + db * db);
  const float lean = std::clamp(strength, 0.0f, 1.0f);
  // For a colour 1.0 away, half the way would be 0.5, over the 0.12 limit, so the lean becomes
  // 0.12. For one 0.2 away the move is 0.1 and the full 0.5 stands.
  return distance * lean > maxShift ? std::max(maxShift, 0.0f) / distance : lean;
}

void GroupHighlight::LateUpdate() {
  CoreController* c = core.get();
  Level* level = c ? c->CurrentLevelInstance.get() : nullptr;
  if (!level) {
    shownGroup = nullptr;
    return;
  }
  // Only in play: not in the pause after a group, nor once the level is won.
  ColorGroup* group = c->CurrentState() == c->GS_STARTED.get() ? c->CurrentColor() : nullptr;
  const float now = Time::time();
  if (c->isthrowing) quietSince = now;
  // A negative quietSince means no throw has been seen yet, so a fresh start is not held quiet.
  const bool quiet = quietSince >= 0 && now - quietSince < quietAfterThrow;
  if (group != shownGroup || quiet) {
    // The breathing starts from rest for each group and after each throw, so it fades in
    // rather than jumping.
    shownGroup = group;
    // While quiet lasts this is renewed every frame, so the breath's clock starts from zero when
    // the quiet ends.
    shownSince = now;
  }
  // A throw eases the breath out over a fifth of a second instead of cutting it.
  shown = quiet ? std::max(0.0f, shown - Time::deltaTime() * 5) : group ? BreathAt(now - shownSince) : 0;
  const float breath = shown;
  for (LevelPaintTarget* t : level->Targets) {
    MeshRenderer* r = t->paintable ? t->paintable->renderer.get() : nullptr;
    if (!r) continue;
    const bool lit = group && !t->Completed() &&
                     std::find(group->targets.begin(), group->targets.end(), t) != group->targets.end();
    if (!lit) {
      r->highlight = Color(0, 0, 0, 0);
      continue;
    }
    const std::shared_ptr<Material> mat = r->sharedMaterial();
    const Color unpainted = mat ? mat->color() : Color::White();
    r->highlight = Color(group->color.r, group->color.g, group->color.b, breath * LeanToward(unpainted, group->color));
  }
}

void GroupHighlight::OnDisable() { Clear(); }

void GroupHighlight::Clear() {
  // Dropping the group here makes the next one count as new, even if it is the same, so its breath
  // starts from zero.
  shownGroup = nullptr;
  shown = 0;
  CoreController* c = core.get();
  Level* level = c ? c->CurrentLevelInstance.get() : nullptr;
  if (!level) return;
  for (LevelPaintTarget* t : level->Targets)
    if (MeshRenderer* r = t->paintable ? t->paintable->renderer.get() : nullptr) r->highlight = Color(0, 0, 0, 0);
}
