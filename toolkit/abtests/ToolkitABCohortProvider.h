#pragma once
// Draws the player's cohort once, at random from the designer's list, and keeps it through
// two functions the game supplies (where the cohort is stored is the game's business).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/base/Random.h"
#include "toolkit/abtests/ABCohortsDef.h"
#include "toolkit/abtests/IABCohortProvider.h"

namespace Kesto::Toolkit::ABTests {

class ToolkitABCohortProvider : public IABCohortProvider {
public:
  // The cohort saved by an earlier run; nullopt when nothing was ever saved. A saved empty
  // text is a player drawn outside every cohort, and stays so.
  using GetSavedCohortFn = std::function<std::optional<std::string>()>;
  using SaveCohortFn = std::function<void(const std::string&)>;

  static inline const std::string ControlCohortName = "Control";

  // Designer data.
  std::shared_ptr<ABCohortsDef> cohortsDef;

  void Fields(Engine::Archive& ar) override { ar("cohortsDef", cohortsDef); }

  // Stores both functions and forgets the current cohort.
  void Setup(GetSavedCohortFn getSaved, SaveCohortFn save);

  std::string GetPlayerCohort() override;
  void SetCurrentCohort(const std::string& cohort);

  // "Control", then the record's cohorts in order.
  std::vector<std::string> GetAvailableCohorts() override;
  static std::vector<std::string> GetAvailableCohorts(const ABCohortsDef* def);

  static std::string DrawRandomCohort(Engine::Random& rand, const ABCohortsDef* def);
  // The cohort that a draw of r in [0, 1) falls in: "Control" takes [0, p], the i-th test
  // cohort (p*i, p*(i+1)]; past the last one there is no cohort (the empty text).
  static std::string CohortForDraw(double r, const ABCohortsDef& def);

  Engine::Random random;

private:
  GetSavedCohortFn getSavedCohortDelegate;
  SaveCohortFn saveCohortDelegate;
  std::optional<std::string> currentCohort;
};

}  // namespace Kesto::Toolkit::ABTests
