#pragma once
// The lookup every localised text goes through. It never fails: misses give marker texts.
#include <string>

namespace Kesto::Toolkit::Localization {

class LocaleDef;

class LocalizationUtils {
public:
  static inline const std::string noLocale = "#####";  // no locale chosen
  static inline const std::string empty;               // empty key

  // Empty key -> empty; no locale -> noLocale; known key -> its text; else "#key#".
  static std::string Localize(const LocaleDef* locale, const std::string& key);
};

}  // namespace Kesto::Toolkit::Localization
