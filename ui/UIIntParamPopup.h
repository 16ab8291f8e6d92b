#pragma once
// A message popup with one number in it ("complete {0} more levels").
#include <string>

#include "toolkit/ui/TextWrapper.h"
#include "ui/UIMenu.h"

class UIIntParamPopup : public UIMenu {
public:
  Engine::Ref<TextWrapper> text;
  std::string locKey;  // a format with one placeholder {0}
  // The format used instead when the number is 1 ("1 more level"); empty: locKey for every number.
  std::string locKeyOne;

  void Fields(Engine::Archive& ar) override;

  using UIMenu::Show;
  void Show(int intParam);
};
