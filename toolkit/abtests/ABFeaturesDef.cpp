/*
 * Registers the feature list as an asset type under the name "ABFeaturesDef".
 */
#include "toolkit/abtests/ABFeaturesDef.h"

VERMELO_ASSET(Kesto::Toolkit::ABTests::ABFeaturesDef, "ABFeaturesDef");
