#pragma once
// A feature's state for one cohort.
#include <string>

#include "engine/assets/Archive.h"

namespace Kesto::Toolkit::ABTests {

class ABCohortDef {
public:
  std::string cohort;
  bool onModifier = true;

  void Fields(Engine::Archive& ar) {
    ar("cohort", cohort);
    ar("onModifier", onModifier);
  }
};

}  // namespace Kesto::Toolkit::ABTests
