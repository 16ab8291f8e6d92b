#pragma once
// Puts the renderer beside it on a sorting layer and order, for meshes that must draw over or
// under others regardless of depth.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace Engine {
class Archive;
}

namespace Kesto::Toolkit {

class SortingLayer : public Engine::Component {
public:
  std::string SortingLayerName = "Default";
  int32_t SortingOrder = 0;

  void Fields(Engine::Archive& ar) override;

  // Writes the values to the renderer; call again after changing them.
  void Apply();

protected:
  void Awake() override;
};

}  // namespace Kesto::Toolkit
