/*
 * Shows a level's thumbnail, loading it when the object is active and otherwise when it is next
 * enabled.
 */
#include "ui/UILevelSnapshot.h"

#include "core/Level.h"
#include "engine/assets/Archive.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(UILevelSnapshot, "UILevelSnapshot");

void UILevelSnapshot::Fields(Engine::Archive& ar) { ar("image", image); }

void UILevelSnapshot::SetLevel(Engine::GameObject* levelTemplate) {
  level.Reset(levelTemplate);
  if (Engine::UI::RawImage* raw = image.get()) {
    // Clearing the texture removes the previous level's picture and also tells OnEnable that a
    // load is still due.
    raw->texture.reset();
    raw->SetEnabled(true);
  }
  StopAllCoroutines();
  if (gameObject()->activeInHierarchy()) LoadSnap();
}

void UILevelSnapshot::LoadSnap() {
  Engine::UI::RawImage* raw = image.get();
  if (!raw) return;
  const Level* def = level ? level->GetComponent<Level>() : nullptr;
  // A template without a Level component or a thumbnail path leaves the picture empty.
  raw->texture = def && !def->thumbnail.empty() ? Engine::Texture2D::LoadResource(def->thumbnail) : nullptr;
}

void UILevelSnapshot::OnEnable() {
  Engine::UI::RawImage* raw = image.get();
  if (raw && !raw->texture && level) LoadSnap();
}
