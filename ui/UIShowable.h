#pragma once
// A piece of a screen that comes and goes (a floating button) without being a menu: its
// animator's bool "IsVisible" does the showing.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"

class UIShowable : public Engine::Component {
public:
  Engine::Ref<Engine::Animator> animator;

  void Fields(Engine::Archive& ar) override;

  void SetVisible(bool visible, float speed);
};
