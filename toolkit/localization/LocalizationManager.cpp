/*
 * Holds the current locale and answers text lookups from it. Choosing a language, from the device
 * or on request, swaps that locale and then raises OnLangChanged, so listeners calling back
 * already read the new texts. Until a choice is made, lookups of non-empty keys give the no-locale
 * marker.
 */
#include "toolkit/localization/LocalizationManager.h"

#include "engine/base/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "toolkit/localization/DebugGui.h"
#include "toolkit/localization/LocalizationUtils.h"

namespace Kesto::Toolkit::Localization {

VERMELO_COMPONENT(LocalizationManager, "LocalizationManager");

namespace {
// A list entry left empty in data is no locale at all.
std::vector<std::shared_ptr<LocaleDef>> ListedLocales(const std::shared_ptr<LocalesList>& list) {
  std::vector<std::shared_ptr<LocaleDef>> out;
  // A missing list counts as an empty one, so callers need only one check.
  if (!list) return out;
  for (const auto& locale : list->locales)
    if (locale) out.push_back(locale);
  return out;
}
}  // namespace

void LocalizationManager::InitInstance() {
  if (autoSetLang) SetLanguage(DeviceLanguage::Get());
}

void LocalizationManager::SetLanguage(SystemLanguage lang) {
  currentLocale.reset();
  std::vector<std::shared_ptr<LocaleDef>> locales = ListedLocales(localesList);
  // Without a usable locale the current one stays empty and no event is raised.
  if (locales.empty()) {
    Engine::Log::Error("No locale defined", this);
    return;
  }
  // The device may be Unknown too; the search below then normally falls through to the default.
  if (lang == SystemLanguage::Unknown) lang = DeviceLanguage::Get();
  for (const auto& locale : locales)
    if (locale->language == lang) {
      currentLocale = locale;
      break;
    }
  // With English and French listed, in that order, a request for German shows English and logs a
  // warning.
  if (!currentLocale) {
    currentLocale = locales.front();
    Engine::Log::Warning(std::string("No specific locale found for language") + SystemLanguageName(lang) +
                             ". Using default : " + SystemLanguageName(currentLocale->language),
                         this);
  }
  OnLangChanged.Invoke();
}

std::string LocalizationManager::Localize(const std::string& key) const {
  return LocalizationUtils::Localize(currentLocale.get(), key);
}

std::string LocalizationManager::LocalizeFormat(const std::string& key, const std::vector<FormatArg>& args) const {
  std::string text = Localize(key);
  std::string formatted;
  if (!CompositeFormat::TryFormat(text, args, formatted)) {
    Engine::Log::Warning("Locale key " + key + " does not match the required format", this);
    // After a failure `formatted` is unspecified, so the unformatted text is returned instead.
    return text;
  }
  return formatted;
}

void LocalizationManager::TestLocale(std::shared_ptr<LocaleDef> locale) {
  currentLocale = std::move(locale);
  OnLangChanged.Invoke();
}

void LocalizationManager::DrawDebug(DebugGui& gui) {
  gui.BeginBoxedRow();
  gui.Label("Lang :");
  // A copy: a press changes the language, and listeners may touch the list.
  std::vector<std::shared_ptr<LocaleDef>> locales = ListedLocales(localesList);
  for (size_t i = 0; i < locales.size(); ++i)
    if (gui.Button(locales[i]->languageCode, static_cast<int>(i))) SetLanguage(locales[i]->language);
  gui.EndBoxedRow();
}

}  // namespace Kesto::Toolkit::Localization
