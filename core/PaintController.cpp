#include "core/PaintController.h"

#include "core/CoreController.h"
#include "core/CoreDef.h"
#include "engine/assets/Archive.h"
#include "engine/base/Random.h"
#include "engine/scene/ComponentRegistry.h"

using namespace Engine;

VERMELO_COMPONENT(PaintController, "PaintController");

void PaintController::Fields(Archive& ar) {
  ar("paintMaterial", paintMaterial);
  ar("core", core);
}

Color PaintController::GetNextColor() { return ForcedColor ? *ForcedColor : GetRandomColor(); }

Color PaintController::GetRandomColor() {
  const CoreDef* def = core && core->coreDef ? core->coreDef.get() : nullptr;
  auto& rng = Random::Shared();
  float h = rng.Range(0, 1);
  float s = def ? rng.Range(def->paintColorSatMin, def->paintColorSatMax) : rng.Range(0, 0);
  float v = def ? rng.Range(def->paintColorValMin, def->paintColorValMax) : rng.Range(0, 0);
  return Color::HSVToRGB(h, s, v);
}

float PaintController::EvaporationSpeed() const {
  return core && core->coreDef ? core->coreDef->evaporationSpeed : 0;
}
