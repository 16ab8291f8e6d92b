#pragma once
// The host's language enumeration, as stored in locale records (by number), and how the
// device's language is found on desktop.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Kesto::Toolkit::Localization {

// The numbers are stored in locale records: never renumber.
enum class SystemLanguage : int32_t {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

// "French" for French; a number outside the enumeration (a damaged record) reads "Unknown".
const char* SystemLanguageName(SystemLanguage language);

class DeviceLanguage {
public:
  // Reads one environment variable; empty optional when unset.
  using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

  // The language of the device: on desktop the first set of LANGUAGE, LC_ALL, LC_MESSAGES and
  // LANG, the gettext order (for LANGUAGE, its first entry). Unknown when none names a
  // language we know ("C", "POSIX", unset).
  static SystemLanguage Get();

  // Tests replace the environment; an empty reader restores the process environment.
  static void SetEnvironmentReader(EnvironmentReader reader);

  // "fr_FR.UTF-8" -> French, "pt-BR" -> Portuguese, "zh_TW" -> ChineseTraditional.
  static SystemLanguage FromLocaleName(std::string_view localeName);
};

}  // namespace Kesto::Toolkit::Localization
