#pragma once
// The animated backdrop behind the model: shown in menus and at a level's end, hidden during
// play. Its fades are the animator's states; code only sets the "Visible" parameter.
#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Background : public Engine::Component {
public:
  static constexpr const char* VisibleParamName = "Visible";

  Engine::Ref<Engine::Animator> anim;

  void Fields(Engine::Archive& ar) override;

  void SetVisible(bool visible);
  void Toggle();
};
