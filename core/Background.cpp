#include "core/Background.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Background, "Background");

void Background::Fields(Engine::Archive& ar) { ar("anim", anim); }

void Background::SetVisible(bool visible) {
  if (anim) anim->SetBool(VisibleParamName, visible);
}

void Background::Toggle() {
  if (anim) SetVisible(!anim->GetBool(VisibleParamName));
}
