#pragma once
// Fades and locks a whole branch of the interface: alpha multiplies every graphic below,
// interactable=false switches off the buttons, toggles and fields below, and
// blocksRaycasts=false lets the pointer pass through the branch. Nested groups combine
// unless one ignores its parents.
#include "engine/scene/Component.h"

namespace Engine {
class GameObject;
}

namespace Engine::UI {

class CanvasGroup : public Component {
public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Fields(Archive& ar) override;

  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined effect of the enabled groups on `go` and above it.
  static State Resolve(const GameObject* go);
};

}  // namespace Engine::UI
