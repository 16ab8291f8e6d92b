#pragma once
// The test cohorts a player can be drawn into, besides "Control", and the chance of each.
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"

namespace Kesto::Toolkit::ABTests {

class ABCohortsDef : public Engine::Asset {
public:
  // Chance of every cohort, "Control" included, as a fraction of 1 (0.25 = one in four).
  float cohortPercentageChance = 0;
  std::vector<std::string> cohorts;

  void Fields(Engine::Archive& ar) override {
    ar("cohortPercentageChance", cohortPercentageChance);
    ar("cohorts", cohorts);
  }
};

}  // namespace Kesto::Toolkit::ABTests
