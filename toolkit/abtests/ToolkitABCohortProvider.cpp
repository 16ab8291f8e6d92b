#include "toolkit/abtests/ToolkitABCohortProvider.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(Kesto::Toolkit::ABTests::ToolkitABCohortProvider, "ToolkitABCohortProvider");

namespace Kesto::Toolkit::ABTests {

void ToolkitABCohortProvider::Setup(GetSavedCohortFn getSaved, SaveCohortFn save) {
  getSavedCohortDelegate = std::move(getSaved);
  saveCohortDelegate = std::move(save);
  currentCohort.reset();
}

std::string ToolkitABCohortProvider::GetPlayerCohort() {
  if (currentCohort) return *currentCohort;
  if (!getSavedCohortDelegate) {
    Engine::Log::Error("Please call setup of ToolkitABCohortProvider with a valid getSavedCohortDelegate", this);
    return "";
  }
  std::optional<std::string> saved = getSavedCohortDelegate();
  Engine::Log::Info("Saved cohort was : " + saved.value_or(""), this);
  if (saved) {
    currentCohort = std::move(saved);
    return *currentCohort;
  }
  // Without the list there is nothing to draw from; drawing anyway would store a cohort the
  // player keeps after the record is fixed.
  if (!cohortsDef) {
    Engine::Log::Error("ToolkitABCohortProvider has no cohortsDef; no cohort drawn", this);
    return "";
  }
  // A draw that cannot be saved would put the player in another cohort on every run: draw
  // nothing, and keep the empty cohort for this run so the error is logged once, not per query.
  if (!saveCohortDelegate) {
    Engine::Log::Error("Please call setup of ToolkitABCohortProvider with a valid set saveCohortDelegate", this);
    currentCohort = std::string();
    return *currentCohort;
  }
  SetCurrentCohort(DrawRandomCohort(random, cohortsDef.get()));
  return *currentCohort;
}

void ToolkitABCohortProvider::SetCurrentCohort(const std::string& cohort) {
  if (!saveCohortDelegate) {
    Engine::Log::Error("Please call setup of ToolkitABCohortProvider with a valid set saveCohortDelegate", this);
    return;
  }
  currentCohort = cohort;
  saveCohortDelegate(cohort);
  Engine::Log::Info("New cohort " + cohort + " set", this);
}

std::vector<std::string> ToolkitABCohortProvider::GetAvailableCohorts() {
  return GetAvailableCohorts(cohortsDef.get());
}

std::vector<std::string> ToolkitABCohortProvider::GetAvailableCohorts(const ABCohortsDef* def) {
  std::vector<std::string> out{ControlCohortName};
  if (def) out.insert(out.end(), def->cohorts.begin(), def->cohorts.end());
  return out;
}

std::string ToolkitABCohortProvider::CohortForDraw(double r, const ABCohortsDef& def) {
  // Summed in double so that a long list does not drift past its float chances.
  double sum = 0;
  for (const std::string& cohort : GetAvailableCohorts(&def)) {
    sum += double(def.cohortPercentageChance);
    if (r <= sum) return cohort;
  }
  return "";
}

std::string ToolkitABCohortProvider::DrawRandomCohort(Engine::Random& rand, const ABCohortsDef* def) {
  double r = rand.NextDouble();
  std::string result = def ? CohortForDraw(r, *def) : std::string();
  Engine::Log::Info("Draw cohort result : " + result);
  return result;
}

}  // namespace Kesto::Toolkit::ABTests
