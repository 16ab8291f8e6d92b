/*
 * Follows translated text from a key in a locale to the label that shows it. The tests cover
 * picking a locale by language or by the device's environment, filling placeholders in the text
 * found, and the components that rewrite their labels when the language or key changes. The
 * fixture replaces the environment reader, so results do not depend on the machine running them.
 * Managers are built inactive and then activated, because the creation step reads their fields.
 * Reading failures and formatting misfits have tests of their own, since a bad translation must
 * still give a defined result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Archive.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/localization/CompositeFormat.h"
#include "toolkit/localization/DebugGui.h"
#include "toolkit/localization/ITextTarget.h"
#include "toolkit/localization/LocaleDef.h"
#include "toolkit/localization/LocalesList.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"
#include "toolkit/localization/LocalizedText.h"
#include "toolkit/localization/SystemLanguage.h"

using namespace Kesto::Toolkit::Localization;
using Engine::LogCapture;
using Engine::LogLevel;

namespace {

// The label a LocalizedText writes through, standing in for the UI's text wrapper.
class FakeLabel : public Engine::Component, public Kesto::Toolkit::UI::ITextTarget {
public:
  // The start value differs from both the empty string and the markers, so a label that was
  // written empty can be told from one never written.
  std::string shown = "<never set>";
  void SetText(const std::string& text) override { shown = text; }
};

std::shared_ptr<LocaleDef> MakeLocale(SystemLanguage language, const std::string& code,
                                      std::map<std::string, std::string> texts) {
  auto locale = std::make_shared<LocaleDef>();
  locale->language = language;
  locale->languageCode = code;
  for (auto& [k, v] : texts) locale->keys.Add(k, v);
  return locale;
}

class LocalizationTest : public ::testing::Test {
protected:
  void SetUp() override {
    Engine::Time::Reset();
    Engine::Resources::SetRoot(VERMELO_ASSETS_DIR);
    SetEnvironment({{"LANG", "de_DE.UTF-8"}});
  }
  // The reader is static and would otherwise carry this fixture's variables into later tests.
  void TearDown() override { DeviceLanguage::SetEnvironmentReader({}); }

  static void SetEnvironment(std::map<std::string, std::string> env) {
    // The map is captured by value because the reader is called long after this function has
    // returned.
    DeviceLanguage::SetEnvironmentReader([env](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      // An unset variable is reported as no value, which is distinct from one that is set but
      // empty; the device language cases use both.
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  }

  // The bundled locales, English first (the default).
  static std::shared_ptr<LocalesList> Bundled() {
    return Engine::Resources::Load<LocalesList>("locales/Locales");
  }

  // Fields are set before the creation call, as scene data would set them.
  LocalizationManager* MakeManager(std::shared_ptr<LocalesList> list, bool autoSetLang = false) {
    auto* go = scene.CreateGameObject("Localization");
    go->SetActive(false);
    auto* manager = go->AddComponent<LocalizationManager>();
    manager->localesList = std::move(list);
    manager->autoSetLang = autoSetLang;
    go->SetActive(true);
    return manager;
  }

  std::pair<LocalizedText*, FakeLabel*> MakeText(const std::string& key) {
    auto* go = scene.CreateGameObject("Text");
    auto* label = go->AddComponent<FakeLabel>();
    auto* text = go->AddComponent<LocalizedText>();
    // The object is already active here, so the key arrives after the component was added. Callers
    // run a frame before they read the label.
    text->key = key;
    return {text, label};
  }

  Engine::Scene scene;
};

TEST_F(LocalizationTest, LookupMarkers) {
  auto english = MakeLocale(SystemLanguage::English, "EN", {{"play_button", "Play"}});
  struct Case {
    const LocaleDef* locale;
    std::string key, expected;
  };
  // An empty key gives empty text with or without a locale. Otherwise the two failures look
  // different: "#####" means no locale is chosen, while the key between hashes means the locale
  // lacks that key.
  for (const Case& c : {Case{nullptr, "", ""}, Case{nullptr, "play_button", "#####"},
                        Case{english.get(), "", ""}, Case{english.get(), "play_button", "Play"},
                        Case{english.get(), "missing_key", "#missing_key#"}})
    EXPECT_EQ(LocalizationUtils::Localize(c.locale, c.key), c.expected) << "key '" << c.key << "'";
}

TEST_F(LocalizationTest, BundledLocalesAnswerInTheChosenLanguage) {
  auto* manager = MakeManager(Bundled());
  int raised = 0;
  manager->OnLangChanged.AddListener([&] { ++raised; });

  manager->SetLanguage(SystemLanguage::French);
  EXPECT_EQ(manager->Localize("play_button"), "Jouer");
  EXPECT_EQ(manager->LocalizeFormat("gems_count", {12}), "12 gemmes");
  manager->SetLanguage(SystemLanguage::English);
  manager->SetLanguage(SystemLanguage::English);  // same locale again still announces
  EXPECT_EQ(manager->Localize("play_button"), "Play");
  EXPECT_EQ(manager->CurrentLocale()->languageCode, "EN");
  // Each of the three SetLanguage calls announces once, the repeated one included, so listeners
  // cannot assume that the locale really changed.
  EXPECT_EQ(raised, 3);
}

TEST_F(LocalizationTest, LanguageWithoutLocaleFallsBackToTheFirst) {
  auto* manager = MakeManager(Bundled());
  LogCapture cap;
  manager->SetLanguage(SystemLanguage::Italian);
  EXPECT_TRUE(cap.Contains("No specific locale found for languageItalian. Using default : English",
                           LogLevel::Warning));
  EXPECT_EQ(manager->Localize("play_button"), "Play");

  // Unknown asks the device, here French.
  SetEnvironment({{"LANG", "fr_FR.UTF-8"}});
  // The environment was replaced after the manager was created, so the device language has to be
  // read at this call and not remembered from earlier.
  manager->SetLanguage(SystemLanguage::Unknown);
  EXPECT_EQ(manager->Localize("play_button"), "Jouer");
}

TEST_F(LocalizationTest, EarlierLocaleOfTheSameLanguageWins) {
  auto list = std::make_shared<LocalesList>();
  // The search has to step over the null entry to reach French, and it stops at "FR", so "FR2" is
  // never chosen by language.
  list->locales = {MakeLocale(SystemLanguage::English, "EN", {{"k", "default"}}), nullptr,
                   MakeLocale(SystemLanguage::French, "FR", {{"k", "first"}}),
                   MakeLocale(SystemLanguage::French, "FR2", {{"k", "second"}})};
  auto* manager = MakeManager(list);
  manager->SetLanguage(SystemLanguage::French);
  EXPECT_EQ(manager->Localize("k"), "first");
}

TEST_F(LocalizationTest, NoLocaleDefinedLeavesLookupsOnTheMarker) {
  for (auto list : {std::make_shared<LocalesList>(), std::shared_ptr<LocalesList>()}) {
    auto* manager = MakeManager(list);
    // A locale is made current first, so the null check below proves that the failed SetLanguage
    // drops it. The listener is added afterwards and counts only what SetLanguage raises.
    manager->TestLocale(MakeLocale(SystemLanguage::English, "EN", {}));
    int raised = 0;
    manager->OnLangChanged.AddListener([&] { ++raised; });
    LogCapture cap;
    manager->SetLanguage(SystemLanguage::English);
    EXPECT_TRUE(cap.Contains("No locale defined", LogLevel::Error));
    EXPECT_EQ(manager->CurrentLocale(), nullptr);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(manager->Localize("play_button"), "#####");
    EXPECT_EQ(manager->Localize(""), "");
    // Removed at once, so the next pass does not share the scene with this manager.
    Engine::DestroyImmediate(manager->gameObject());
  }
}

TEST_F(LocalizationTest, DeviceLanguageFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    SystemLanguage expected;
  };
  // LANGUAGE, LC_ALL and LC_MESSAGES each win over LANG when they hold a value. LANGUAGE may be a
  // list, and "de:fr" gives its first entry, German. An empty LANGUAGE is passed over, but a value
  // of "C" ends the search: it gives Unknown even though LANG names French. Underscore and hyphen
  // both separate the region, which decides between the two Chinese variants.
  const Case cases[] = {
      {{{"LANG", "fr_FR.UTF-8"}}, SystemLanguage::French},
      {{{"LANGUAGE", "de:fr"}, {"LANG", "fr_FR.UTF-8"}}, SystemLanguage::German},
      {{{"LANGUAGE", ""}, {"LC_ALL", "es_ES"}, {"LANG", "fr_FR"}}, SystemLanguage::Spanish},
      {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US"}}, SystemLanguage::Japanese},
      {{{"LANG", "pt-BR"}}, SystemLanguage::Portuguese},
      {{{"LANG", "zh_TW.UTF-8"}}, SystemLanguage::ChineseTraditional},
      {{{"LANG", "zh_CN.UTF-8"}}, SystemLanguage::ChineseSimplified},
      {{{"LANG", "nb_NO"}}, SystemLanguage::Norwegian},
      {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, SystemLanguage::Unknown},
      {{{"LANG", "x"}}, SystemLanguage::Unknown},
      {{}, SystemLanguage::Unknown},
  };
  for (const Case& c : cases) {
    SetEnvironment(c.env);
    EXPECT_EQ(DeviceLanguage::Get(), c.expected) << SystemLanguageName(c.expected);
  }
  // A number outside the enumerators still yields a usable name.
  EXPECT_STREQ(SystemLanguageName(static_cast<SystemLanguage>(99)), "Unknown");
}

TEST_F(LocalizationTest, AutoSetLangChoosesTheDeviceLocaleAtCreation) {
  SetEnvironment({{"LANG", "fr_FR.UTF-8"}});
  // The flag is set while the object is inactive, so activation alone picks French and SetLanguage
  // is never called.
  auto* automatic = MakeManager(Bundled(), true);
  EXPECT_EQ(automatic->Localize("play_button"), "Jouer");
}

TEST_F(LocalizationTest, LocalizeFormatFallsBackToTheRawTextOnMismatch) {
  auto* manager = MakeManager(Bundled());
  manager->SetLanguage(SystemLanguage::English);
  EXPECT_EQ(manager->LocalizeFormat("levels_to_unlock", {3}), "Complete 3 more levels to unlock");
  // The parts are passed as text, which keeps their leading zeros; the numbers 5 and 9 would print
  // as single digits here.
  EXPECT_EQ(manager->LocalizeFormat("daily_art_next_unlock_timer", {"05", "09", "00"}), "05:09:00");

  LogCapture cap;
  // With no argument for {0} the translated text comes back unfilled, and the mismatch is only
  // logged. The player sees a placeholder instead of nothing.
  EXPECT_EQ(manager->LocalizeFormat("gems_count", {}), "{0} gems");
  EXPECT_TRUE(cap.Contains("Locale key gems_count does not match the required format", LogLevel::Warning));
  EXPECT_EQ(manager->LocalizeFormat("daily_art_next_unlock_timer", {"05", "09"}), "{0}:{1}:{2}");
  EXPECT_EQ(manager->LocalizeFormat("no_such_key", {1}), "#no_such_key#");
  // The missing key adds no third warning. Its marker "#no_such_key#" has no placeholder, so
  // formatting succeeds and the spare argument is ignored.
  EXPECT_EQ(cap.Count("does not match the required format"), 2);
}

TEST_F(LocalizationTest, CompositeFormatCases) {
  struct Case {
    std::string format;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // In "{{{0}}}" the first two braces give one literal brace, {0} gives 7, and the last two close
  // with another. A positive width pads on the left and a negative one on the right. Width counts
  // characters and not bytes: "é" in a width of 3 gets two spaces. D2 counts digits without the
  // sign, so -5 becomes "-05". A 32-bit -1 in X gives eight F's. Negative zero loses its sign, and
  // text ignores a format after the colon.
  const Case cases[] = {
      {"plain", {}, "plain"},
      {"{0} and {1} and {0}", {"a", 2}, "a and 2 and a"},
      {"{{{0}}}", {7}, "{7}"},
      {"[{0,4}][{0,-4}][{0 , 3}]", {"ab"}, "[  ab][ab  ][ ab]"},
      {"[{0,3}]", {"é"}, "[  é]"},
      {"{0:D3}|{1:D2}|{2:X}|{3:x4}|{4:X}", {7, -5, 255, 10, int32_t(-1)}, "007|-05|FF|000a|FFFFFFFF"},
      {"{0:N0}|{1:N}|{2:F1}", {1234567, -1234.5, 2.25}, "1,234,567|-1,234.50|2.3"},
      {"{0}|{1}|{2:E2}|{3}", {1.5, 1e20, 12345.678, -0.0}, "1.5|1E+20|1.23E+004|0"},
      {"{0}|{1:D5}", {true, "text ignores formats"}, "True|text ignores formats"},
      {"{0}", {int64_t(INT64_MIN)}, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(CompositeFormat::TryFormat(c.format, c.args, out)) << c.format;
    EXPECT_EQ(out, c.expected) << c.format;
  }
  // The widest fixed form still fits: 309 integer digits, the point, 99 decimals.
  std::string widest;
  ASSERT_TRUE(CompositeFormat::TryFormat("{0:F99}", std::vector<FormatArg>{1e308}, widest));
  EXPECT_EQ(widest.size(), 309u + 1 + 99);

  // Malformed placeholders, out-of-range indices and formats that do not apply.
  for (std::string bad : {"{", "}", "{0", "{0,", "{0,-}", "{x}", "{ 0}", "{-1}", "{1}", "{0:", "{0:D{1}}",
                          "{0,1001}", "{99999999999999999999}", "{0:Q}", "{0:D100}", "a}b", "{0}{"}) {
    std::string out;
    // Only index 0 exists, so {1} is out of range, and the very long index must fail instead of
    // overflowing. Width 1001 and precision 100 are beyond what is accepted. "{0}{" shows that one
    // bad placeholder refuses the whole text even after a good one.
    EXPECT_FALSE(CompositeFormat::TryFormat(bad, std::vector<FormatArg>{5}, out)) << bad;
  }
  std::string out;
  // Hexadecimal applies to integers only; the same letter works on 255 above.
  EXPECT_FALSE(CompositeFormat::TryFormat("{0:X}", std::vector<FormatArg>{1.5}, out));
}

// Numbers as translators write them, in the invariant culture: real numbers from their
// shortest digits, the standard letters, and custom patterns with sections.
TEST_F(LocalizationTest, NumberFormatsAsTranslatorsWriteThem) {
  struct Case {
    std::string format;
    // The argument keeps the type it was built from. That matters for reals: 0.1f is printed from
    // its own shortest digits as 0.1, where widening it to double first would bring out further
    // digits.
    FormatArg arg;
    std::string expected;
  };
  // Rounding works on the shortest decimal digits: 2.675 is stored slightly below that value, yet
  // F2 gives 2.68. A comma after the last digit place divides by a thousand, so 1234567 under
  // "#,##0,K" becomes 1234.567 and then "1,235K". With sections, -5 takes the second one and loses
  // its minus sign. -0.4 rounds to zero and takes the third, or the first if there is no third.
  // Two integer places in an exponent pattern shift the exponent: -9.99 becomes -99.9E-1.
  const Case cases[] = {
      // Reals: plain digits up to fifteen, a float in its own precision.
      {"{0}", 100000.0, "100000"},
      {"{0}", 0.1f, "0.1"},
      {"{0}", 16777216.0f, "16777216"},
      {"{0}", 999999999999999.0, "999999999999999"},
      {"{0}", 1e15, "1E+15"},
      {"{0}", 0.0001, "0.0001"},
      {"{0}", 0.00001, "1E-05"},
      {"{0:R}", 0.1f, "0.1"},
      {"{0:G3}", 12345.0, "1.23E+04"},
      {"{0:G3}", 12345, "1.23E+04"},
      // Standard letters; rounding is half away from zero on the digits shown.
      {"{0:N2}", 1234.567, "1,234.57"},
      {"{0:N2}", -0.001, "0.00"},
      {"{0:F2}", 2.675, "2.68"},
      {"{0:F0}", -0.5f, "-1"},
      {"{0:N0}", 999.5, "1,000"},
      {"{0:P0}", 0.25, "25 %"},
      {"{0:P1}", -0.1234, "-12.3 %"},
      {"{0:P0}", 1, "100 %"},
      {"{0:C}", 1234.5, "\u00A41,234.50"},
      {"{0:C0}", 1234.5, "\u00A41,235"},
      {"{0:C}", -5, "(\u00A45.00)"},
      {"{0:e}", 0, "0.000000e+000"},
      // Custom patterns.
      {"{0:00}", 7, "07"},
      {"{0:00}", 123, "123"},
      {"{0:00}", -7, "-07"},
      {"{0:#,##0}", 1234567, "1,234,567"},
      {"{0:#,##0}", 0, "0"},
      {"{0:#,##0}", -1234.5, "-1,235"},
      {"{0:#,##0}", int64_t(INT64_MIN), "-9,223,372,036,854,775,808"},
      {"{0:0.00}", 3.14159, "3.14"},
      {"{0:0.00}", 99.999, "100.00"},
      {"{0:#.##}", 0.5, ".5"},
      {"{0:#.##}", 2.0, "2"},
      {"{0:0.0#}", 2.345, "2.35"},
      {"{0:0.0#}", 2.0f, "2.0"},
      {"{0:0%}", 0.256, "26%"},
      {"{0:0.0\u2030}", 0.0123, "12.3\u2030"},
      {"{0:#,##0,K}", 1234567, "1,235K"},
      {"{0:0,,M}", 25000000, "25M"},
      {"{0:0.00E+00}", 12345.678, "1.23E+04"},
      {"{0:0.0e0}", 0.000123, "1.2e-4"},
      {"{0:00.0E+0}", -9.99, "-99.9E-1"},
      {"{0:0;(0);zero}", -5, "(5)"},
      {"{0:0;(0);zero}", 0, "zero"},
      {"{0:0;(0);zero}", -0.4, "zero"},
      {"{0:0;(0)}", -0.4, "0"},
      {"{0:'#'0 \\#}", 5, "#5 #"},
      {"{0:(###) ###-####}", int64_t(5551234567), "(555) 123-4567"},
      {"{0:0.0}", std::nan(""), "NaN"},
      {"{0:#,##0}", -std::numeric_limits<double>::infinity(), "-Infinity"},
      {"{0,8:0.0}|{0,-6:P0}|", 0.5, "     0.5|50 %  |"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The span passes the single argument without a copy, so only index 0 exists. The last row
    // uses it twice: 0.5 padded to eight places on the left, then as "50 %" padded to six on the
    // right.
    ASSERT_TRUE(CompositeFormat::TryFormat(c.format, std::span(&c.arg, 1), out)) << c.format;
    EXPECT_EQ(out, c.expected) << c.format;
  }
  // Letters that do not apply to the value do not fit; the text is shown as it is.
  for (const Case& c : {Case{"{0:D2}", 1.5, ""}, Case{"{0:X}", 2.5f, ""}, Case{"{0:R}", 5, ""},
                        Case{"{0:Q}", 5, ""}, Case{"{0:N100}", 5, ""}}) {
    std::string out;
    // D and X need an integer and R needs a real number, so each fails on the other kind. The
    // expected text is left empty and not read.
    EXPECT_FALSE(CompositeFormat::TryFormat(c.format, std::span(&c.arg, 1), out)) << c.format;
  }

  // Through the manager, as a translated text reaches the player.
  auto* manager = MakeManager(Bundled());
  auto locale = std::make_shared<LocaleDef>();
  locale->keys.Add("score", "{0:#,##0} points, {1:P0} done, {2} m");
  // TestLocale makes a locale current although it is not in the manager's list, so no SetLanguage
  // call is needed before the lookup.
  manager->TestLocale(locale);
  EXPECT_EQ(manager->LocalizeFormat("score", {1234567, 0.5, 0.1f}), "1,234,567 points, 50 % done, 0.1 m");
}

TEST_F(LocalizationTest, LocalizedTextShowsTheMarkerWithoutALanguage) {
  // Automatic choice is off, so no locale is current although the fixture's device is German.
  MakeManager(Bundled());
  auto [text, label] = MakeText("play_button");
  auto [emptyText, emptyLabel] = MakeText("");
  scene.Frame(0.02f);
  EXPECT_EQ(label->shown, "#####");
  // The label went from its start value to empty text, so the component did write it.
  EXPECT_EQ(emptyLabel->shown, "");
}

TEST_F(LocalizationTest, LocalizedTextFollowsLanguageAndKeyChanges) {
  auto* manager = MakeManager(Bundled());
  manager->SetLanguage(SystemLanguage::English);
  auto [text, label] = MakeText("play_button");
  auto [gone, goneLabel] = MakeText("play_button");
  // This one has no label to write to, and neither the frame nor a language change may fail
  // because of it. It still listens, and is one of the two listeners counted at the end.
  auto* unlabelled = scene.CreateGameObject("NoLabel")->AddComponent<LocalizedText>();
  unlabelled->key = "play_button";
  scene.Frame(0.02f);
  EXPECT_EQ(label->shown, "Play");
  EXPECT_EQ(unlabelled->text(), nullptr);

  // The object must be gone before SetLanguage raises the event; a listener left behind would be
  // called on a destroyed component.
  Engine::DestroyImmediate(gone->gameObject());
  text->ChangeKey("continue_button");
  // The key changed while English was current. The label must combine both changes and show the
  // new key in the new language.
  manager->SetLanguage(SystemLanguage::French);
  EXPECT_EQ(label->shown, "Continuer");
  EXPECT_EQ(manager->OnLangChanged.GetListenerCount(), 2u);  // the destroyed text left
}

TEST_F(LocalizationTest, DebugBarOffersOneButtonPerLocale) {
  struct RecordingGui : DebugGui {
    std::vector<std::string> drawn;
    std::string press;
    void BeginBoxedRow() override { drawn.push_back("["); }
    void EndBoxedRow() override { drawn.push_back("]"); }
    void Label(const std::string& t) override { drawn.push_back(t); }
    bool Button(const std::string& caption, int) override {
      drawn.push_back("<" + caption + ">");
      // The button reports a press on every draw while its caption matches, whatever its id.
      return caption == press;
    }
  } gui;
  auto* manager = MakeManager(Bundled());
  gui.press = "FR";
  manager->DrawDebug(gui);
  // No language was chosen before drawing, so the bar must work without a current locale. Pressing
  // FR does not cut the row short: the later buttons and the closing call still follow.
  EXPECT_EQ(gui.drawn, (std::vector<std::string>{"[", "Lang :", "<EN>", "<FR>", "<ES>", "<DE>", "<PT>", "]"}));
  EXPECT_EQ(manager->Localize("play_button"), "Jouer");
}

TEST_F(LocalizationTest, KeyTableReadsAndWritesAsTwoLists) {
  // The keys are deliberately not in sorted order. The written document must equal this one, so
  // the table has to keep the order in which its entries were read.
  Engine::Json doc = {{"language", 14},
                      {"languageCode", "FR"},
                      {"keys", {{"keys", {"b", "a"}}, {"values", {"B", "A"}}}}};
  LocaleDef locale;
  Engine::ArchiveContext ctx;
  ctx.file = "French.json";
  // The flag selects reading here and writing below. The same Fields method serves both
  // directions, so the two cannot drift apart.
  Engine::Archive reader(doc, true, &ctx);
  locale.Fields(reader);
  EXPECT_EQ(locale.language, SystemLanguage::French);
  EXPECT_EQ(LocalizationUtils::Localize(&locale, "a"), "A");

  Engine::Json written = Engine::Json::object();
  Engine::Archive writer(written, false, &ctx);
  locale.Fields(writer);
  EXPECT_EQ(written, doc);

  // The first table has two keys but one value, and the second repeats a key. Both are refused
  // with an exception instead of being partly accepted.
  for (auto keys : {Engine::Json{{"keys", {"a", "b"}}, {"values", {"A"}}},
                    Engine::Json{{"keys", {"a", "a"}}, {"values", {"A", "B"}}}}) {
    Engine::Json bad = {{"keys", keys}};
    Engine::Archive badReader(bad, true, &ctx);
    LocaleDef damaged;
    try {
      damaged.Fields(badReader);
      // Reached only if Fields accepted the damaged table.
      ADD_FAILURE() << keys.dump();
    } catch (const Engine::SerializationError& e) {
      // The message has to name both the file, taken from the context, and the member, so that the
      // broken locale can be found.
      EXPECT_NE(std::string(e.what()).find("French.json: member 'keys'"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
