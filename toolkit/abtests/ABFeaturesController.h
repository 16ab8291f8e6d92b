#pragma once
// Answers whether a named feature is on for this player, from the designer's feature list
// and the player's cohort.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/Archive.h"
#include "engine/scene/UniqueInstance.h"
#include "toolkit/abtests/ABFeaturesDef.h"
#include "toolkit/abtests/IABCohortProvider.h"

namespace Kesto::Toolkit::ABTests {

class ABFeaturesController : public Engine::UniqueInstance<ABFeaturesController> {
public:
  // Designer data.
  Engine::Ref<IABCohortProvider> cohortProvider;
  std::shared_ptr<ABFeaturesDef> def;

  void Fields(Engine::Archive& ar) override {
    ar("cohortProvider", cohortProvider);
    ar("def", def);
  }

  // With useCache, the first answer for an id is kept until ClearCache(), even when the
  // player's cohort changes meanwhile.
  bool IsFeatureActive(const std::string& id, bool useCache = true);
  void ClearCache();

private:
  bool Evaluate(const std::string& id);
  std::unordered_map<std::string, bool> features;
};

}  // namespace Kesto::Toolkit::ABTests
