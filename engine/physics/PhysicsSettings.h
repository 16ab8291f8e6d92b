#pragma once
// The game's physics settings, kept with the scene: which layers pass through one another.
// Applied when the component wakes; they hold for the whole process, like the engine's own.
#include <vector>

#include "engine/scene/Component.h"

namespace Engine {

class PhysicsSettings : public Component {
public:
  // Pairs of layers [a, b] whose bodies and triggers do not meet; [a, a] for a layer whose
  // objects pass through each other.
  std::vector<std::vector<int>> ignoreLayerCollisions;

  void Fields(Archive& ar) override;

protected:
  void Awake() override;
};

}  // namespace Engine
