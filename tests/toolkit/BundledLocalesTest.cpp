// The shipped locales: every listed locale answers every key of the English one, in the same
// order (so a key added to all files lands on the same line), and its formats take the same
// arguments as English's. Texts that the catalogue names must exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "shell/LevelGroup.h"
#include "shell/MetaDef.h"
#include "shell/NotificationReminder.h"
#include "toolkit/localization/CompositeFormat.h"
#include "toolkit/localization/LocaleDef.h"
#include "toolkit/localization/LocalesList.h"

using namespace Kesto::Toolkit::Localization;

namespace {

// The placeholders of a composite format ("{0}", "{1:D2}", ...), sorted: translations may
// reorder them but must keep each one. Escaped braces are text, not placeholders.
std::vector<std::string> Placeholders(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
    } else if (text[i] == '{') {
      size_t end = text.find('}', i);
      out.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i + 1));
      if (end == std::string::npos) break;
      i = end;
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Enough integer arguments for the highest placeholder index of a text.
std::vector<FormatArg> ArgumentsFor(const std::vector<std::string>& placeholders) {
  int count = 0;
  for (const std::string& p : placeholders) count = std::max(count, std::atoi(p.c_str() + 1) + 1);
  return std::vector<FormatArg>(size_t(count), FormatArg(7));
}

bool HasLetter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

struct BundledLocales : ::testing::Test {
  void SetUp() override {
    Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
    list = Engine::Resources::Load<LocalesList>("locales/Locales");
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->locales.empty());
    english = list->locales[0];
    ASSERT_TRUE(english);
  }
  std::shared_ptr<LocalesList> list;
  std::shared_ptr<LocaleDef> english;
};

TEST_F(BundledLocales, FiveLanguagesWithEnglishAsTheDefault) {
  std::vector<SystemLanguage> languages;
  std::set<std::string> codes;
  for (const auto& locale : list->locales) {
    ASSERT_TRUE(locale);
    languages.push_back(locale->language);
    EXPECT_FALSE(locale->languageCode.empty()) << SystemLanguageName(locale->language);
    codes.insert(locale->languageCode);
  }
  EXPECT_EQ(languages, (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::French,
                                                    SystemLanguage::Spanish, SystemLanguage::German,
                                                    SystemLanguage::Portuguese}));
  EXPECT_EQ(codes.size(), languages.size()) << "two locales share a language code";
}

TEST_F(BundledLocales, EveryLocaleHasExactlyTheEnglishKeysAndFormats) {
  const std::vector<std::string>& keys = english->keys.keys;
  ASSERT_FALSE(keys.empty());
  ASSERT_EQ(english->keys.values.size(), keys.size());
  for (const auto& locale : list->locales) {
    const char* name = SystemLanguageName(locale->language);
    EXPECT_EQ(locale->keys.keys, keys) << name << " lists other keys, or in another order";
    ASSERT_EQ(locale->keys.values.size(), locale->keys.keys.size()) << name;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string* text = locale->keys.Find(keys[i]);
      if (!text) continue;  // reported above
      const std::string& source = english->keys.values[i];
      EXPECT_FALSE(text->empty()) << name << " " << keys[i];
      const std::vector<std::string> want = Placeholders(source);
      EXPECT_EQ(Placeholders(*text), want) << name << " " << keys[i] << ": \"" << *text << "\"";
      std::vector<FormatArg> args = ArgumentsFor(want);
      std::string formatted;
      EXPECT_TRUE(CompositeFormat::TryFormat(*text, args, formatted)) << name << " " << keys[i];
      // A text still in English is a translation not done yet.
      // Some words are the same in the other language ("Vibration" in German, "AR").
      static const std::set<std::string> kSameWord = {"German settings_vibration", "German ingame_ar"};
      if (locale != english && HasLetter(source) && !kSameWord.count(std::string(name) + " " + keys[i])) {
        EXPECT_NE(*text, source) << name << " " << keys[i] << " is not translated";
      }
    }
  }
}

TEST_F(BundledLocales, TheCatalogueNamesOnlyKnownKeys) {
  auto meta = Engine::Resources::Load<MetaDef>("MetaDef");
  ASSERT_TRUE(meta);
  std::vector<std::string> used;
  auto groups = meta->levelsGroups;
  groups.push_back(meta->dailyLevelGroup);
  for (const auto& group : groups)
    if (group) used.push_back(group->titleLocKey);
  for (const auto* reminders : {&meta->noDailyArtNotificationReminders, &meta->dailyArtNotificationReminders})
    for (const auto& reminder : *reminders)
      if (reminder) used.insert(used.end(), {reminder->titleKey, reminder->bodyKey});
  ASSERT_FALSE(used.empty());
  for (const std::string& key : used) EXPECT_TRUE(english->keys.ContainsKey(key)) << "no text for " << key;
}

// Every text key that the screens and templates name in their data, as a label's key
// ("key") or a format's ("strFormat"): a missing one shows as "#key#" on screen.
TEST_F(BundledLocales, TheScreensNameOnlyKnownKeys) {
  std::vector<std::string> used;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        if ((it.key() == "key" || it.key() == "strFormat") && it->is_string() && !it->get<std::string>().empty())
          used.push_back(it->get<std::string>());
        walk(*it);
      }
    } else if (j.is_array()) {
      for (const auto& x : j) walk(x);
    }
  };
  const std::filesystem::path root(VERMELO_ASSETS_DIR);
  for (const char* dir : {"scenes", "templates"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir))
      if (entry.path().extension() == ".json") {
        std::ifstream in(entry.path());
        walk(nlohmann::json::parse(in, nullptr, false));
      }
  ASSERT_GT(used.size(), 20u) << "the screens' labels were not found";
  for (const std::string& key : used) EXPECT_TRUE(english->keys.ContainsKey(key)) << "no text for " << key;
}

}  // namespace
