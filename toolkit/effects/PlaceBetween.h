#pragma once
// Puts its object halfway between two others, when asked (scene events call Place).
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class PlaceBetween : public Engine::Component {
public:
  Engine::Ref<Engine::Transform> obj1;
  Engine::Ref<Engine::Transform> obj2;

  void Fields(Engine::Archive& ar) override;

  // Nothing happens unless both ends are set.
  void Place();
};

}  // namespace Kesto::Toolkit
