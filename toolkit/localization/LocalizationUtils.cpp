/*
 * Resolves a key to a copy of its text or a marker.
 */
#include "toolkit/localization/LocalizationUtils.h"

#include "toolkit/localization/LocaleDef.h"

namespace Kesto::Toolkit::Localization {

std::string LocalizationUtils::Localize(const LocaleDef* locale, const std::string& key) {
  // Comes before the locale check, so an empty key stays blank without a locale.
  if (key.empty()) return empty;
  if (!locale) return noLocale;
  // Tests the pointer, not the text, so a found but blank translation stays blank.
  if (const std::string* text = locale->keys.Find(key)) return *text;
  return "#" + key + "#";
}

}  // namespace Kesto::Toolkit::Localization
