#pragma once
// Whatever tells the player's cohort to the feature switches.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Kesto::Toolkit::ABTests {

class IABCohortProvider : public Engine::Component {
public:
  virtual std::string GetPlayerCohort() = 0;
  virtual std::vector<std::string> GetAvailableCohorts() = 0;
};

}  // namespace Kesto::Toolkit::ABTests
