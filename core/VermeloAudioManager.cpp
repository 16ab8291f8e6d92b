/*
 * Turns game events into calls on audio sources and a mixer, all of them assigned from outside
 * through the archive. Each call checks its own reference first, so a scene with a source or the
 * mixer left out stays silent there and the rest still works.
 */
#include "core/VermeloAudioManager.h"

#include <algorithm>

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"

VERMELO_COMPONENT(VermeloAudioManager, "VermeloAudioManager");

void VermeloAudioManager::Fields(Engine::Archive& ar) {
  ar("mixer", mixer);
  ar("materVolumeParamName", materVolumeParamName);
  ar("shootAudio", shootAudio);
  ar("shootPitchMin", shootPitchMin);
  ar("shootPitchMax", shootPitchMax);
  ar("clickAudioSource", clickAudioSource);
  ar("colorCompleteAudioSource", colorCompleteAudioSource);
  ar("victoryAudioSource", victoryAudioSource);
}

void VermeloAudioManager::SetAudioEnabled(bool enabled) { SetGroupEnabled(materVolumeParamName, enabled); }

void VermeloAudioManager::SetGroupEnabled(const std::string& paramName, bool enabled) {
  if (mixer) mixer->SetFloat(paramName, enabled ? 0.0f : -100.0f);
}

void VermeloAudioManager::PlayClick() {
  if (clickAudioSource) clickAudioSource->Play();
}

void VermeloAudioManager::PlayColorComplete() {
  if (colorCompleteAudioSource) colorCompleteAudioSource->Play();
}

void VermeloAudioManager::PlayShoot() {
  if (!shootAudio) return;
  shootAudio->loop = true;
  shootAudio->Play();
}

void VermeloAudioManager::StopShoot() {
  if (shootAudio) shootAudio->Stop();
}

void VermeloAudioManager::UpdateShoot(float ratio) {
  // With pitches 0.8 and 1.2, a ratio of 0.5 gives 1.0, and a ratio of 3 counts as 1 and gives
  // 1.2. This changes only the pitch; starting and stopping stay with PlayShoot and StopShoot.
  if (shootAudio) shootAudio->pitch = shootPitchMin + (shootPitchMax - shootPitchMin) * std::clamp(ratio, 0.0f, 1.0f);
}

void VermeloAudioManager::PlayVictory() {
  if (victoryAudioSource) victoryAudioSource->Play();
}
