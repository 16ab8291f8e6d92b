#pragma once
// The one source of paint colours for the balls, and of the material paintable meshes use.
#include <memory>
#include <optional>

#include "engine/base/Color.h"
#include "engine/render/Material.h"
#include "engine/scene/UniqueInstance.h"

class CoreController;

class PaintController : public Engine::UniqueInstance<PaintController> {
public:
  std::shared_ptr<Engine::Material> paintMaterial;
  Engine::Ref<CoreController> core;
  std::optional<Engine::Color> ForcedColor;

  void Fields(Engine::Archive& ar) override;

  void ForceColor(const Engine::Color& color) { ForcedColor = color; }
  void ForceNoColor() { ForcedColor.reset(); }
  Engine::Color GetNextColor();
  Engine::Color GetRandomColor();
  // Paint tuning read through `core`; 0 when there is no core or no record.
  float EvaporationSpeed() const;
};
