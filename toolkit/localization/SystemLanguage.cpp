/*
 * Works out the device's language from environment variables and turns language numbers into
 * names. Get takes the first usable variable and hands its locale name to FromLocaleName, which
 * cuts out the language code and looks it up, treating Chinese apart because its script depends on
 * what follows the code. The variables are read through one replaceable reader shared by the whole
 * process.
 */
#include "toolkit/localization/SystemLanguage.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace Kesto::Toolkit::Localization {

namespace {

// Indexed by the enumeration's number, so the order must match it exactly: French is 14 and
// kNames[14] is "French". A new language needs its name at the same position and the array size
// raised.
constexpr std::array<const char*, 43> kNames = {
    "Afrikaans", "Arabic",     "Basque",     "Belarusian", "Bulgarian",     "Catalan",
    "Chinese",   "Czech",      "Danish",     "Dutch",      "English",       "Estonian",
    "Faroese",   "Finnish",    "French",     "German",     "Greek",         "Hebrew",
    "Hungarian", "Icelandic",  "Indonesian", "Italian",    "Japanese",      "Korean",
    "Latvian",   "Lithuanian", "Norwegian",  "Polish",     "Portuguese",    "Romanian",
    "Russian",   "SerboCroatian", "Slovak",  "Slovenian",  "Spanish",       "Swedish",
    "Thai",      "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown"};

struct CodeLanguage {
  const char* code;
  SystemLanguage language;
};

// ISO 639-1 codes; a few languages answer to more than one (old and new codes, the
// Serbo-Croatian family, the two written Norwegians).
constexpr CodeLanguage kCodes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},     {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},     {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},
    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},     {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese},
};

// Returned by reference so that SetEnvironmentReader can replace it. Being a local static, it is
// built on first use, whatever the start-up order of other files. It starts empty, which means the
// process environment.
DeviceLanguage::EnvironmentReader& Reader() {
  static DeviceLanguage::EnvironmentReader reader;
  return reader;
}

std::optional<std::string> ReadVariable(const std::string& name) {
  if (Reader()) return Reader()(name);
  const char* value = std::getenv(name.c_str());
  // An unset variable must be caught here, since a string cannot be built from null.
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 can be;
  // hence the cast to unsigned first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
  auto index = static_cast<int32_t>(language);
  // The number may come straight from a record, so both ends are checked before it is used as an
  // index.
  if (index < 0 || index >= static_cast<int32_t>(kNames.size())) return "Unknown";
  return kNames[static_cast<size_t>(index)];
}

SystemLanguage DeviceLanguage::FromLocaleName(std::string_view localeName) {
  // language[_territory][.codeset][@modifier], or language-territory as some systems write it.
  size_t end = localeName.find_first_of("_-.@");
  // "fr_FR.UTF-8" is cut at 2, giving "fr". Without a separator `end` is npos and the whole name
  // is the code.
  std::string code = Lower(localeName.substr(0, end));
  // The npos case needs its own branch because substr throws when it starts past the end. The
  // separator stays in `rest`, so "zh_TW.UTF-8" leaves "_tw.utf-8".
  std::string rest = Lower(end == std::string_view::npos ? std::string_view{} : localeName.substr(end));

  if (code == "zh") {
    // zh_TW, zh-HK, zh-Hant-TW: the traditional script; zh, zh_CN, zh_SG: simplified.
    std::string territory;
    // For "_tw.utf-8" the dot is at 3, so two characters are taken: "tw". With no dot or modifier
    // the count stays huge and substr stops at the end, so "-hant-tw" gives "hant-tw", which the
    // prefix test below accepts.
    if (!rest.empty() && (rest[0] == '_' || rest[0] == '-'))
      territory = rest.substr(1, rest.find_first_of(".@") - 1);
    bool traditional = territory == "tw" || territory == "hk" || territory == "mo" ||
                       territory.rfind("hant", 0) == 0;
    // Plain Chinese is never returned, so a locale record stored under that number is not matched
    // by a device's language.
    return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
  }
  for (const auto& entry : kCodes)
    if (code == entry.code) return entry.language;
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceLanguage::Get() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = ReadVariable(name);
    // A variable set to nothing counts as unset, and the next one is tried.
    if (!value || value->empty()) continue;
    std::string first = value->substr(0, value->find(':'));  // LANGUAGE is a preference list
    if (first.empty()) continue;
    // The first usable value decides, even when it maps to Unknown: with LC_ALL "C" and LANG
    // "fr_FR" the result is Unknown, not French.
    return FromLocaleName(first);
  }
  return SystemLanguage::Unknown;
}

void DeviceLanguage::SetEnvironmentReader(EnvironmentReader reader) { Reader() = std::move(reader); }

}  // namespace Kesto::Toolkit::Localization
