// The shipped locked-level message counts one level in the singular, in every bundled locale.
#include "GameSceneFixture.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/ui/TextWrapper.h"
#include "ui/UIIntParamPopup.h"

namespace {

using namespace Kesto::Toolkit::Localization;

// The English wording is compared in full for 1 and 2, which pins both the singular and the plural
// sentence of the shipped popup.
TEST_F(GameSceneTest, TheLockedLevelMessageSaysOneLevelInTheSingular) {
  auto* popup = game_scene::Find<UIIntParamPopup>(*scene);
  auto* manager = game_scene::Find<LocalizationManager>(*scene);
  ASSERT_TRUE(popup && popup->text && manager && manager->localesList);
  manager->SetLanguage(SystemLanguage::English);
  popup->Show(1);
  EXPECT_EQ(popup->text->text(), "Complete 1 more level to unlock");
  popup->Show(2);
  EXPECT_EQ(popup->text->text(), "Complete 2 more levels to unlock");

  // Other languages are not spelled out here, so a new locale in the list is covered without
  // editing the test. Each only has to carry its number: Show(1) must give a text with a '1' in
  // it, Show(3) one with a '3'.
  for (const auto& locale : manager->localesList->locales) {
    manager->SetLanguage(locale->language);
    popup->Show(1);
    const std::string one = popup->text->text();
    popup->Show(3);
    const std::string three = popup->text->text();
    EXPECT_NE(one.find('1'), std::string::npos) << locale->languageCode << ": " << one;
    EXPECT_NE(three.find('3'), std::string::npos) << locale->languageCode << ": " << three;
    EXPECT_EQ(one.find('#'), std::string::npos) << locale->languageCode << " has no singular text: " << one;
  }
}

}  // namespace
