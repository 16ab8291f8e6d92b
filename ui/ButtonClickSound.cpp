/*
 * Subscribes to the click event of the Button beside it in Awake; a missing button or audio
 * manager means silence, not an error.
 */
#include "ui/ButtonClickSound.h"

#include "core/VermeloAudioManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"

VERMELO_COMPONENT(ButtonClickSound, "ButtonClickSound");

void ButtonClickSound::Awake() {
  if (auto* button = GetComponent<Engine::UI::Button>()) button->onClick.AddListener(this, &ButtonClickSound::OnClick);
}

void ButtonClickSound::OnClick() {
  if (auto* audio = VermeloAudioManager::Instance()) audio->PlayClick();
}
