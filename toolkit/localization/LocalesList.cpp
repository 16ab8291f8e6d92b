/*
 * Makes the locale list available as an asset type named "LocalesList".
 */
#include "toolkit/localization/LocalesList.h"

namespace Kesto::Toolkit::Localization {

VERMELO_ASSET(LocalesList, "LocalesList");

}  // namespace Kesto::Toolkit::Localization
