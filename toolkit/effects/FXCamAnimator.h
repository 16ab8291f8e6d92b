#pragma once
// Sits on the main camera so effects can shake or punch it by animator trigger.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class FXCamAnimator : public Engine::Component {
public:
  Engine::Ref<Engine::Animator> animator;

  void Fields(Engine::Archive& ar) override;

  void Trigger(const std::string& trigger);
};

}  // namespace Kesto::Toolkit
