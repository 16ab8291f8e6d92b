#pragma once
// The animated backdrop behind the model: shown in menus and at a level's end, hidden during
// play. Its fades are the animator's states; code only sets the "Visible" parameter.
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

class Background : public Engine::Component {
public:
  static constexpr const char* VisibleParamName = "Visible";

  Engine::Ref<Engine::Animator> anim;
  // Optional: the backdrop's shapes, tinted from the colour the backdrop camera clears to (the
  // level's background colour), so they stand out on every level's colour.
  Engine::Ref<Engine::Renderer> shapes;
  Engine::Ref<Engine::Camera> tintFrom;

  void Fields(Engine::Archive& ar) override;

  // The shapes' colour on a background: a little darker on a light one, lighter on a dark one.
  static Engine::Color ShapeTint(const Engine::Color& background);

  void SetVisible(bool visible);
  void Toggle();

protected:
  void LateUpdate() override;
};
