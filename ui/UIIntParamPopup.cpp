/*
 * Puts a number into a localized message and opens the popup with it; the formatting is static, so
 * other panels can use it without a popup.
 */
#include "ui/UIIntParamPopup.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

VERMELO_COMPONENT(UIIntParamPopup, "UIIntParamPopup");

void UIIntParamPopup::Fields(Engine::Archive& ar) {
  UIMenu::Fields(ar);
  ar("text", text);
  ar("locKey", locKey);
  ar("locKeyOne", locKeyOne);
}

void UIIntParamPopup::Show(int intParam) { Show(intParam, locKey, locKeyOne); }

void UIIntParamPopup::Show(int intParam, const std::string& key, const std::string& keyOne) {
  // The text is set before the popup opens, so it does not appear with the previous message.
  if (TextWrapper* label = text.get()) label->SetText(Format(key, keyOne, intParam));
  UIMenu::Show();
}

std::string UIIntParamPopup::Format(const std::string& key, const std::string& keyOne, int number) {
  using namespace Kesto::Toolkit::Localization;
  // 1 takes keyOne if there is one; 0, 2 and negative numbers take key.
  const std::string& chosen = number == 1 && !keyOne.empty() ? keyOne : key;
  auto* manager = LocalizationManager::Instance();
  // Without a manager the number is not passed on, so the text comes from the key alone.
  return manager ? manager->LocalizeFormat(chosen, {FormatArg(number)}) : LocalizationUtils::Localize(nullptr, chosen);
}

namespace {
struct UIIntParamPopupMethods {
  UIIntParamPopupMethods() { UIIntParamPopup::RegisterDataMethods("UIIntParamPopup"); }
} uiIntParamPopupMethods;
}  // namespace
