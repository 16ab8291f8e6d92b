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

void UIIntParamPopup::Show(int intParam) {
  using namespace Kesto::Toolkit::Localization;
  if (TextWrapper* label = text.get()) {
    const std::string& key = intParam == 1 && !locKeyOne.empty() ? locKeyOne : locKey;
    auto* manager = LocalizationManager::Instance();
    label->SetText(manager ? manager->LocalizeFormat(key, {FormatArg(intParam)})
                           : LocalizationUtils::Localize(nullptr, key));
  }
  UIMenu::Show();
}

namespace {
struct UIIntParamPopupMethods {
  UIIntParamPopupMethods() { UIIntParamPopup::RegisterDataMethods("UIIntParamPopup"); }
} uiIntParamPopupMethods;
}  // namespace
