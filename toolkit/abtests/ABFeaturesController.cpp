/*
 * Resolves a feature id to on or off: the feature's default applies first, then the overrides
 * matching the player's cohort. Answers are remembered per id, so a change of cohort or of the
 * feature list shows only after the cache is cleared or when a query bypasses it.
 */
#include "toolkit/abtests/ABFeaturesController.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Kesto::Toolkit::ABTests::ABFeaturesController, "ABFeaturesController");

namespace Kesto::Toolkit::ABTests {

bool ABFeaturesController::IsFeatureActive(const std::string& id, bool useCache) {
  // A bypassing query also leaves the cache as it was, so a later cached query can still return
  // the older answer.
  if (!useCache) return Evaluate(id);
  auto it = features.find(id);
  if (it != features.end()) return it->second;
  bool on = Evaluate(id);
  // An "off" caused by a missing def or an unknown id is stored too.
  features[id] = on;
  return on;
}

void ABFeaturesController::ClearCache() { features.clear(); }

bool ABFeaturesController::Evaluate(const std::string& id) {
  if (!def) {
    Engine::Log::Warning("ABFeaturesController has no features def; feature " + id + " is off", this);
    return false;
  }
  const ABFeature* feature = nullptr;
  // If two features share an id, the first in the list decides.
  for (const ABFeature& f : def->features) {
    if (f.id == id) {
      feature = &f;
      break;
    }
  }
  if (!feature) return false;

  // Without a provider the player is in no cohort, so every feature keeps its default.
  std::string cohort;
  if (IABCohortProvider* provider = cohortProvider.get())
    cohort = provider->GetPlayerCohort();
  else
    Engine::Log::Warning("ABFeaturesController has no cohortProvider; features keep their defaults", this);

  bool on = feature->defaultOn;
  for (const ABCohortDef& modifier : feature->modifierCohort)
    if (modifier.cohort == cohort) on = modifier.onModifier;
  return on;
}

}  // namespace Kesto::Toolkit::ABTests
