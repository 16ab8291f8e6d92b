/*
 * Subscribes to the Toggle beside it in Awake and ignores the reported value, so switching on and
 * switching off sound the same.
 */
#include "ui/ToggleClickSound.h"

#include "core/VermeloAudioManager.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Toggle.h"

VERMELO_COMPONENT(ToggleClickSound, "ToggleClickSound");

void ToggleClickSound::Awake() {
  if (auto* toggle = GetComponent<Engine::UI::Toggle>())
    toggle->onValueChanged.AddListener(this, &ToggleClickSound::OnValueChanged);
}

void ToggleClickSound::OnValueChanged(bool) {
  if (auto* audio = VermeloAudioManager::Instance()) audio->PlayClick();
}
