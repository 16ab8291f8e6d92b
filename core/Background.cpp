/*
 * Shows and hides the backdrop through one animator flag, and in LateUpdate keeps its shapes' tint
 * in step with the clear colour of a camera, so a new level colour needs no extra call.
 */
#include "core/Background.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Background, "Background");

void Background::Fields(Engine::Archive& ar) {
  ar("anim", anim);
  ar("shapes", shapes);
  ar("tintFrom", tintFrom);
}

Engine::Color Background::ShapeTint(const Engine::Color& bg) {
  const float luma = 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b;
  // White has luma 1 and becomes 0.86 grey; black has luma 0 and becomes 0.3 grey.
  const float k = luma > 0.55f ? 0.86f : 1.0f;
  Engine::Color c = luma > 0.55f ? Engine::Color(bg.r * k, bg.g * k, bg.b * k, 1)
                                 : Engine::Color(bg.r + (1 - bg.r) * 0.3f, bg.g + (1 - bg.g) * 0.3f,
                                                 bg.b + (1 - bg.b) * 0.3f, 1);
  return c;
}

void Background::LateUpdate() {
  Engine::Renderer* r = shapes.get();
  Engine::Camera* cam = tintFrom.get();
  if (!r || !cam) return;
  const Engine::Color want = ShapeTint(cam->backgroundColor);
  // Written only on a difference, so a steady colour leaves the material alone.
  if (auto m = r->material(); m && m->color() != want) m->SetColor(want);
}

void Background::SetVisible(bool visible) {
  if (anim) anim->SetBool(VisibleParamName, visible);
}

void Background::Toggle() {
  if (anim) SetVisible(!anim->GetBool(VisibleParamName));
}
