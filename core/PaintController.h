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

  // Forcing a colour (the core does it at every group change) ends any colour lent below.
  void ForceColor(const Engine::Color& color) {
    ForcedColor = color;
    lentBalls = 0;
  }
  void ForceNoColor() {
    ForcedColor.reset();
    lentBalls = 0;
  }
  // The next `balls` balls take `color` (none: random colours); then the colour forced before
  // comes back. A pickup lends its colour this way: for good, a group could never be finished
  // in a colour that is not its own.
  void LendColor(const std::optional<Engine::Color>& color, int balls);
  int LentBallsLeft() const { return lentBalls; }
  Engine::Color GetNextColor();
  Engine::Color GetRandomColor();
  // Paint tuning read through `core`; 0 when there is no core or no record.
  float EvaporationSpeed() const;

private:
  int lentBalls = 0;
  std::optional<Engine::Color> colorAfterLoan;
};
