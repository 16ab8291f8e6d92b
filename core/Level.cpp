/*
 * Builds a paintable surface for each target, sorts the targets into colour groups and tracks how
 * far each group is painted. Awake gathers the targets and groups, and Setup must then supply the
 * CoreDef, without which UpdateCompletionRatio reports no change. That method polls the painted
 * vertex counts, finishes targets that pass the threshold and raises the group events.
 * GetNextColor reads the stored ratios, so it is only as current as the last update. OnCompleted
 * closes the level and hands over to the rotator.
 */
#include "core/Level.h"

#include <algorithm>

#include "core/CoreDef.h"
#include "core/LevelRotator.h"
#include "core/Paintable.h"
#include "engine/assets/Archive.h"
#include "engine/base/Random.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "toolkit/effects/FX.h"
#include "toolkit/pooling/PoolsManager.h"
#include "toolkit/vibration/VibrationManager.h"

using namespace Engine;
using Kesto::Toolkit::Pooling::PoolsManager;
using Kesto::Toolkit::Vibration::VibrationManager;

VERMELO_COMPONENT(Level, "Level");
VERMELO_COMPONENT(LevelPaintTarget, "LevelPaintTarget");

// ---- ColorDefProvider ----

ColorDefProvider::ColorDefProvider(std::shared_ptr<CoreDef> def, const Color& normalColor)
    : coreDef(std::move(def)) {
  normalColorDef.color = normalColor;
  int count = coreDef ? int(coreDef->paintCustomColors.size()) : 0;
  // From 0 up to count - 1 exclusive: the first colour offered is never the palette's first.
  currentIndex = count - 1 > 0 ? Random::Shared().Next(0, count - 1) : 0;
}

PaintColorDef ColorDefProvider::getNextColorDef() {
  if (!coreDef || coreDef->paintCustomColors.empty()) return normalColorDef;
  // The index moves before it is read: with four entries it starts at 0 to 2, so the first colour
  // offered is entry 1 to 3. With a single entry the first call runs past the end and gives the
  // group's own colour.
  currentIndex += 1;
  if (currentIndex < int(coreDef->paintCustomColors.size())) {
    // Palette entries are colours, never coverage: a transparent one would give its group no
    // target colour, and any paint would then complete it.
    PaintColorDef entry = coreDef->paintCustomColors[size_t(currentIndex)];
    entry.color.a = 1;
    return entry;
  }
  // The next call's increment then lands on entry 0.
  currentIndex = -1;
  return normalColorDef;
}

// ---- LevelPaintTarget ----

void LevelPaintTarget::Fields(Archive& ar) {
  // Noted before reading, because afterwards a white written in the data could not be told from
  // the default white. Writing counts as given, so saving never replaces the colour.
  const bool colorGiven = ar.IsWriting() || ar.Node().contains("targetColor");
  ar("targetColor", targetColor);
  ar("mesh", mesh);
  // Without a surface the target could never complete, and its level never end.
  if (ar.IsReading() && !mesh) ar.Fail(ar.MemberPath("mesh"), "a paint target needs a mesh");
  // A part of a level model carries its colour in its material; a colour written in the
  // template wins.
  if (!colorGiven) targetColor = mesh->materialColor;
}

void LevelPaintTarget::Awake() { Spawn(); }

// Spawn does not pass the colour on, so the surface built in Awake receives it here.
void LevelPaintTarget::Start() {
  if (paintable) paintable->SetTargetColor(targetColor);
}

void LevelPaintTarget::Spawn() {
  if (!mesh) return;
  // Clearing first lets Spawn be repeated without stacking one surface on another.
  Clean();
  GameObject* surface = gameObject()->scene()->CreateGameObject(gameObject()->name + "_Surface", transform());
  // Not the target's own layer: a target placed on the balls' layer could never be hit.
  surface->layer = paintableLayer;
  surface->transform()->localPosition = {0, 0, 0};
  surface->transform()->localRotation = IdentityRotation();
  surface->transform()->localScale = {1, 1, 1};
  auto* filter = surface->AddComponent<MeshFilter>();
  filter->SetSharedMesh(mesh);
  auto* renderer = surface->AddComponent<MeshRenderer>();
  auto* collider = surface->AddComponent<MeshCollider>();
  // The collider takes the same mesh as the filter, so the shape that is hit is the shape that is
  // drawn.
  collider->sharedMesh = mesh;
  auto* p = surface->AddComponent<Paintable>();
  p->mesh = filter;
  p->renderer = renderer;
  paintable = p;
}

void LevelPaintTarget::Clean() {
  // An instance that has since been moved under another parent is no longer this target's to
  // release, and is left alone.
  if (instance && instance->transform()->parent() == transform()) {
    PoolsManager::ReleaseObject(instance.get());
    instance.Reset();
  }
  // The children are copied to a list first, because releasing one may alter the list being
  // walked. Every child goes, not only the surface made by Spawn.
  std::vector<GameObject*> children;
  for (Transform* c : transform()->Children()) children.push_back(c->gameObject());
  for (GameObject* c : children) PoolsManager::ReleaseObject(c);
}

void LevelPaintTarget::UpdateCompletion(const CoreDef& coreDef) {
  // Completion is final here: once the ratio is 1 it is not worked out again, so the fill and the
  // effect happen once.
  if (Completed() || !paintable) return;
  CompletionRatio = paintable->TotalVertexCount > 0
                        ? float(paintable->PaintedVertexCount) / float(paintable->TotalVertexCount)
                        : 0.0f;
  if (CompletionRatio >= coreDef.targetCompletionMinRatio) {
    paintable->Fill(targetColor.ToColor32());
    paintable->LockColor = true;
    // The measured ratio may be only just over the threshold. With a minimum of 0.9, 930 of 1000
    // vertices give 0.93, and Completed() would stay false without this.
    CompletionRatio = 1;
    PlayTargetCompleteFx(coreDef);
  }
}

void LevelPaintTarget::PlayTargetCompleteFx(const CoreDef& coreDef) {
  PlayMeshFx(coreDef.targetCompletionFx.get());
  VibrationManager::Vibrate(VibrationManager::VibrationType::MEDIUM);
}

void LevelPaintTarget::PlayLevelCompletionFX(const CoreDef& coreDef) {
  PlayMeshFx(coreDef.levelCompletionFx.get());
}

void LevelPaintTarget::PlayMeshFx(Kesto::Toolkit::FX* fxTemplate) {
  if (!fxTemplate) return;
  Kesto::Toolkit::FX* fx = fxTemplate->PlayInstance(transform(), transform()->parent());
  if (!fx) return;
  // The target's turn goes into the emitter's shape below, so the instance itself is kept
  // unrotated; otherwise the turn would be applied twice.
  fx->transform()->SetRotation(IdentityRotation());
  fx->transform()->localPosition = {0, 0, 0};
  ParticleSystem* ps = fx->particles.get();
  if (!ps) return;
  if (paintable && paintable->mesh) ps->shape.mesh = paintable->mesh->mesh();
  ps->shape.position = transform()->position();
  ps->shape.rotation = transform()->eulerAngles();
  ps->shape.scale = transform()->lossyScale();
  // This is a copy of the keys, so the change takes effect only through SetColorKeys. Just the
  // first key takes the target's colour, and later ones keep theirs.
  auto keys = ps->colorOverLifetime.color.colorKeys();
  if (keys.empty())
    keys.push_back(GradientColorKey(targetColor, 0));
  else
    keys[0] = GradientColorKey(targetColor, 0);
  ps->colorOverLifetime.color.SetColorKeys(keys);
}

// ---- Level ----

void Level::Fields(Archive& ar) {
  ar("thumbnail", thumbnail);
  ar("overrideLightColor", overrideLightColor);
  ar("lightColor", lightColor);
  ar("overrideLightRotation", overrideLightRotation);
  ar("lightRotation", lightRotation);
  ar("endRotation", endRotation);
  ar("unpaintedColor", unpaintedColor);
  ar("backgroundColor", backgroundColor);
  // A level with nothing to paint could never end, not even when the shell completes it.
  if (ar.IsReading() && !HasPaintTarget()) ar.Fail(ar.Path(), "a level needs at least one paint target");
}

bool Level::HasPaintTarget() const {
  // The parts the level will gather when it is switched on: below its own object, through
  // objects that are themselves active (a template's root is kept inactive).
  bool found = false;
  std::function<void(const Transform*)> visit = [&](const Transform* t) {
    for (Transform* child : t->Children()) {
      if (found) return;
      const GameObject* go = child->gameObject();
      // An inactive object rules out its whole subtree, because the search does not go below it.
      if (!go->activeSelf()) continue;
      if (go->GetComponent<LevelPaintTarget>()) {
        found = true;
        return;
      }
      visit(child);
    }
  };
  // The level's own object is checked without asking whether it is active, since a template's root
  // is not.
  if (GetComponent<LevelPaintTarget>()) return true;
  visit(transform());
  return found;
}

LevelLook Level::Look() const {
  std::vector<Color> colors;
  // Inactive targets are included, unlike in Awake, so that a template can be asked for its look
  // before it is switched on.
  for (LevelPaintTarget* t : GetComponentsInChildren<LevelPaintTarget>(true))
    if (std::none_of(colors.begin(), colors.end(), [&](const Color& c) { return c == t->targetColor; }))
      colors.push_back(t->targetColor);
  LevelLook look = ChooseLevelLook(gameObject()->name, colors);
  if (unpaintedColor.a > 0) look.unpainted = unpaintedColor;
  if (backgroundColor.a > 0) look.background = backgroundColor;
  // Either colour may just have been replaced from the data, so the distance found for the chosen
  // pair no longer holds and is measured again.
  look.minDeltaE = LevelLookMinDeltaE(look.unpainted, look.background, colors);
  return look;
}

void Level::Awake() {
  Targets = GetComponentsInChildren<LevelPaintTarget>(false);
  colorGroups.clear();
  for (LevelPaintTarget* t : Targets) {
    ColorGroup* group = nullptr;
    // Colours match within a squared distance of 1e-10. That absorbs float rounding but keeps
    // neighbouring 8-bit shades apart, as one step of 1/255 squares to about 1.5e-5.
    for (auto& g : colorGroups)
      if (g->color.SqrDistance(t->targetColor) < 1e-10f) {
        group = g.get();
        break;
      }
    if (!group) {
      colorGroups.push_back(std::make_unique<ColorGroup>());
      group = colorGroups.back().get();
      // The group has no targets yet, so this sets only its colour; the target is added afterwards
      // and keeps its own value.
      group->SetColor(t->targetColor);
    }
    group->targets.push_back(t);
  }
  rotator = gameObject()->AddComponent<LevelRotator>();
}

// Recolours a whole group: each target's stored colour and its surface change together, so a later
// fill uses the new colour. Listeners are told last, when all targets already agree.
void Level::ColorGroup::SetColor(const Color& newColor) {
  color = newColor;
  for (LevelPaintTarget* t : targets) {
    t->targetColor = newColor;
    if (t->paintable) t->paintable->UpdateTargetAndVertexColors(newColor.ToColor32());
  }
  onColorGroupModified.Invoke();
}

void Level::Setup(std::shared_ptr<CoreDef> core) {
  coreDef = core;
  if (rotator) rotator->Setup(core);
  // The provider remembers the group's colour as it is now, and this is the one it offers as the
  // group's own. A second Setup after a recolour would therefore take the new colour as the
  // original.
  for (auto& g : colorGroups) g->colorDefProvider = std::make_unique<ColorDefProvider>(core, g->color);
}

bool Level::UpdateCompletionRatio() {
  bool changed = false;
  if (!coreDef) return false;
  for (auto& g : colorGroups) {
    // The ratio is weighted by vertices, not by targets. With a completed target of 100 and
    // another at 150 of 300, it is 250 / 400 = 0.625.
    int64_t total = 0, done = 0;
    for (LevelPaintTarget* t : g->targets) {
      t->UpdateCompletion(*coreDef);
      if (!t->paintable) continue;
      total += t->paintable->TotalVertexCount;
      // A completed target counts in full, whatever its painted count says.
      done += t->Completed() ? t->paintable->TotalVertexCount : t->paintable->PaintedVertexCount;
    }
    // A group with no surface at all has nothing to paint: it counts as done, so a level
    // cannot get stuck on it.
    float ratio = total > 0 ? float(done) / float(total) : 1.0f;
    // Comparing with the stored value keeps the event to real changes, so this can be called
    // repeatedly without notifying listeners each time.
    if (ratio != g->globalCompletionRatio) {
      g->globalCompletionRatio = ratio;
      g->onCompletionUpdated.Invoke();
      changed = true;
    }
  }
  return changed;
}

ColorGroup* Level::GetNextColor() {
  for (auto& g : colorGroups)
    if (!g->Finished()) return g.get();
  // A null result means every group is finished.
  return nullptr;
}

void Level::CompleteNow() {
  for (auto& g : colorGroups) {
    if (g->globalCompletionRatio >= 1) continue;
    for (LevelPaintTarget* t : g->targets)
      if (t->paintable) t->paintable->Fill(t->targetColor.ToColor32());
  }
  // The ratios are not set by hand: the usual update finishes the targets, so effects and events
  // come as they do after ordinary painting. It needs the CoreDef from Setup.
  UpdateCompletionRatio();
}

void Level::OnCompleted(std::function<void()> rotationDone) {
  Ended = true;
  // The rotator's regular updates are switched off before End is called on it further down.
  if (rotator) rotator->SetEnabled(false);
  if (coreDef)
    for (LevelPaintTarget* t : Targets) t->PlayLevelCompletionFX(*coreDef);
  for (Paintable* p : GetComponentsInChildren<Paintable>(false)) {
    if (!p->gameObject()->activeInHierarchy()) continue;
    // Paint surfaces that belong to no target are hidden, leaving the model's own parts for the
    // closing turn.
    if (p->GetComponentInParent<LevelPaintTarget>()) continue;
    p->gameObject()->SetActive(false);
  }
  if (rotator) rotator->End(std::move(rotationDone), endRotation.y);
}

// Zero alpha stands for no target colour, so any paint counts towards completion. Only the
// surfaces change: each target keeps its targetColor, and UpdateCompletion still fills with it.
void Level::SetFreePainting() {
  for (LevelPaintTarget* t : Targets)
    if (t->paintable) t->paintable->targetColor32 = Color32(0, 0, 0, 0);
}
