/*
 * Keeps a label in step with its key and the current language. Awake finds the label, Start shows
 * the text and subscribes to the manager, and each language or key change resolves the text again.
 */
#include "toolkit/localization/LocalizedText.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "toolkit/localization/LocalizationManager.h"
#include "toolkit/localization/LocalizationUtils.h"

namespace Kesto::Toolkit::Localization {

VERMELO_COMPONENT(LocalizedText, "LocalizedText");

void LocalizedText::Awake() {
  textTarget = GetComponent<UI::ITextTarget>();
  // The interface is not a Component, so the cast reaches the object whose life the reference can
  // track.
  textComponent.Reset(dynamic_cast<Engine::Component*>(textTarget));
}

void LocalizedText::Start() {
  ApplyLocalization();
  if (auto* manager = LocalizationManager::Instance()) {
    manager->OnLangChanged.AddListener(this, &LocalizedText::ApplyLocalization);
    listenedManager.Reset(manager);
  }
}

void LocalizedText::OnDestroy() {
  // Unsubscribes from the manager used in Start, provided it still exists.
  if (auto* manager = listenedManager.get()) manager->OnLangChanged.RemoveListener(this, &LocalizedText::ApplyLocalization);
}

UI::ITextTarget* LocalizedText::text() const { return textComponent ? textTarget : nullptr; }

void LocalizedText::ApplyLocalization() {
  std::string shown;
  // An empty key blanks the label, with or without a manager.
  if (!key.empty()) {
    auto* manager = LocalizationManager::Instance();
    shown = LocalizationUtils::Localize(manager ? manager->CurrentLocale().get() : nullptr, key);
  }
  if (auto* target = text()) target->SetText(shown);
}

void LocalizedText::ChangeKey(const std::string& newKey) {
  key = newKey;
  ApplyLocalization();
}

}  // namespace Kesto::Toolkit::Localization
