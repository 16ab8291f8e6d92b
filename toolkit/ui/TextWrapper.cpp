/*
 * Collects labels into two lists and writes one string to both. Awake and SetText both trigger the
 * search, and autoFindDone lets it run just once.
 */
#include "toolkit/ui/TextWrapper.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"

VERMELO_COMPONENT(TextWrapper, "TextWrapper");

void TextWrapper::Fields(Engine::Archive& ar) {
  ar("autoFind", autoFind);
  ar("uiTexts", uiTexts);
  ar("tmTexts", tmTexts);
}

void TextWrapper::Awake() { AutoFind(); }

void TextWrapper::AutoFind() {
  if (!autoFind || autoFindDone) return;
  auto add = [](std::vector<Engine::Ref<Engine::UI::Text>>& list, Engine::UI::Text* label) {
    // A label the designer listed already is not written twice.
    if (std::none_of(list.begin(), list.end(), [label](const auto& r) { return r.get() == label; }))
      list.emplace_back(label);
  };
  // This is the one place richText is read, so a label switched later stays in its list and still
  // gets the text.
  for (Engine::UI::Text* label : GetComponentsInChildren<Engine::UI::Text>(false))
    add(label->richText ? tmTexts : uiTexts, label);
  autoFindDone = true;
}

void TextWrapper::SetText(const std::string& value) {
  // Needed when text is set before Awake has run; otherwise the labels still to be found would
  // miss it.
  AutoFind();
  _text = value;
  for (auto& label : tmTexts)
    if (Engine::UI::Text* t = label.get()) t->text = value;
  for (auto& label : uiTexts)
    if (Engine::UI::Text* t = label.get()) t->text = value;
}
