#pragma once
// Shows one localisation key on the label of its scene object and follows language changes.
// The label is whatever component on the same object implements UI::ITextTarget (the UI
// toolkit's text wrapper); without one the component still resolves its key but shows nothing.
#include <string>

#include "engine/assets/Archive.h"
#include "engine/scene/Component.h"
#include "toolkit/localization/ITextTarget.h"

namespace Kesto::Toolkit::Localization {

class LocalizationManager;

class LocalizedText : public Engine::Component {
public:
  std::string key;

  void Fields(Engine::Archive& ar) override { ar("key", key); }

  void ChangeKey(const std::string& newKey);
  void ApplyLocalization();

  // The label found at creation, or null (gone labels read as null too).
  UI::ITextTarget* text() const;

protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

private:
  Engine::Ref<Engine::Component> textComponent;  // keeps track of the label's life
  UI::ITextTarget* textTarget = nullptr;
  Engine::Ref<LocalizationManager> listenedManager;
};

}  // namespace Kesto::Toolkit::Localization
