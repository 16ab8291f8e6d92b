/*
 * Registers the cohort list as an asset type under the name "ABCohortsDef".
 */
#include "toolkit/abtests/ABCohortsDef.h"

VERMELO_ASSET(Kesto::Toolkit::ABTests::ABCohortsDef, "ABCohortsDef");
