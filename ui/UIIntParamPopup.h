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
  // The same popup with another message (the gallery's one box says what a locked tile needs).
  void Show(int intParam, const std::string& key, const std::string& keyOne);

  // `key`'s format with the number, or `keyOne`'s when the number is 1 and it is set.
  static std::string Format(const std::string& key, const std::string& keyOne, int number);
};
