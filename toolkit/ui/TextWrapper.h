#pragma once
// One text shown on any number of labels: every string the player reads goes through here, so
// a screen can put the same text on a plain label and a rich one. The engine has one label
// type; labels with rich text on count as the rich ones.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"
#include "toolkit/localization/ITextTarget.h"

class TextWrapper : public Engine::Component, public Kesto::Toolkit::UI::ITextTarget {
public:
  // Designer data.
  bool autoFind = true;
  std::vector<Engine::Ref<Engine::UI::Text>> uiTexts;
  std::vector<Engine::Ref<Engine::UI::Text>> tmTexts;

  bool autoFindDone = false;

  void Fields(Engine::Archive& ar) override;

  const std::string& text() const { return _text; }
  void SetText(const std::string& value) override;

  // Once: the active labels on this object and below it (later children are not picked up).
  void AutoFind();

protected:
  void Awake() override;

private:
  std::string _text;
};
