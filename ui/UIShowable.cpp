#include "ui/UIShowable.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

VERMELO_COMPONENT(UIShowable, "UIShowable");

void UIShowable::Fields(Engine::Archive& ar) { ar("animator", animator); }

void UIShowable::SetVisible(bool visible, float speed) {
  if (Engine::Animator* anim = animator.get()) {
    anim->speed = speed;
    anim->SetBool("IsVisible", visible);
    return;
  }
  // Without an animator there is nothing to play: show or hide the object itself (switching
  // it off on a request to show would lose the element for good).
  gameObject()->SetActive(visible);
}
