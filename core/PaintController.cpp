/*
 * Hands out ball colours: the forced one if set, otherwise a random one. A loan replaces
 * ForcedColor for a number of GetNextColor calls, then puts back what it held before.
 */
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

void PaintController::LendColor(const std::optional<Color>& color, int balls) {
  // A second loan while one runs keeps what the first one will give back.
  if (lentBalls <= 0) colorAfterLoan = ForcedColor;
  ForcedColor = color;
  lentBalls = balls;
  // A count of zero or less lends nothing and ends a running loan.
  if (lentBalls <= 0) ForcedColor = colorAfterLoan;
}

Color PaintController::GetNextColor() {
  const Color c = ForcedColor ? *ForcedColor : GetRandomColor();
  // The colour was copied first, so the last lent ball still gets it: with 2 lent, the third call
  // sees the old colour.
  if (lentBalls > 0 && --lentBalls == 0) ForcedColor = colorAfterLoan;
  return c;
}

// Uses up no loan, so a pickup can call it freely.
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
