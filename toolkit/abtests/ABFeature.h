#pragma once
// A named switch: off or on by default, overridden for the cohorts listed.
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "toolkit/abtests/ABCohortDef.h"

namespace Kesto::Toolkit::ABTests {

class ABFeature {
public:
  std::string id;
  bool defaultOn = false;
  // When several entries name the same cohort, the last one wins.
  std::vector<ABCohortDef> modifierCohort;

  void Fields(Engine::Archive& ar) {
    ar("id", id);
    ar("defaultOn", defaultOn);
    ar("modifierCohort", modifierCohort);
  }
};

}  // namespace Kesto::Toolkit::ABTests
