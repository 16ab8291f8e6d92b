#pragma once
// Every feature that can be switched per cohort.
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Asset.h"
#include "toolkit/abtests/ABFeature.h"

namespace Kesto::Toolkit::ABTests {

class ABFeaturesDef : public Engine::Asset {
public:
  std::vector<ABFeature> features;

  void Fields(Engine::Archive& ar) override { ar("features", features); }
};

}  // namespace Kesto::Toolkit::ABTests
