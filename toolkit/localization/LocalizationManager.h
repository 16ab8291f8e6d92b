#pragma once
// The scene's one localisation service: picks the locale from the device language (or on
// request), answers lookups and tells texts when the language changes.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/scene/Event.h"
#include "engine/scene/UniqueInstance.h"
#include "toolkit/localization/CompositeFormat.h"
#include "toolkit/localization/LocaleDef.h"
#include "toolkit/localization/LocalesList.h"
#include "toolkit/localization/SystemLanguage.h"

namespace Kesto::Toolkit::Localization {

class DebugGui;

class LocalizationManager : public Engine::UniqueInstance<LocalizationManager> {
public:
  // Designer data.
  std::shared_ptr<LocalesList> localesList;
  bool autoSetLang = false;

  // Raised after a locale has been chosen, even when it is the one already in use.
  Engine::Event<> OnLangChanged;

  void Fields(Engine::Archive& ar) override {
    ar("localesList", localesList);
    ar("autoSetLang", autoSetLang);
    ar("OnLangChanged", OnLangChanged);
  }

  // Empty until a language has been set.
  const std::shared_ptr<LocaleDef>& CurrentLocale() const { return currentLocale; }

  // The first listed locale of `lang` (Unknown: the device language), else the default.
  void SetLanguage(SystemLanguage lang);
  std::string Localize(const std::string& key) const;
  // The text of `key` with {0}, {1}, ... filled from `args`. A text that does not fit the
  // arguments is returned as it is, with a warning naming the key.
  std::string LocalizeFormat(const std::string& key, const std::vector<FormatArg>& args) const;
  // Designer aid: shows `locale` whether or not it is listed.
  void TestLocale(std::shared_ptr<LocaleDef> locale);
  // The debug language bar: "Lang :" and one button per locale.
  void DrawDebug(DebugGui& gui);

protected:
  void InitInstance() override;

private:
  std::shared_ptr<LocaleDef> currentLocale;
};

}  // namespace Kesto::Toolkit::Localization
