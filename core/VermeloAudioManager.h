#pragma once
// The game's sound cues: the shot loop while a throwing touch is held, button clicks, the cue
// of a finished colour group, the victory cue; and the master mute through the mixer.
#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/UniqueInstance.h"

class VermeloAudioManager : public Engine::UniqueInstance<VermeloAudioManager> {
public:
  std::shared_ptr<Engine::AudioMixer> mixer;
  std::string materVolumeParamName;
  Engine::Ref<Engine::AudioSource> shootAudio;
  float shootPitchMin = 1;
  float shootPitchMax = 1;
  Engine::Ref<Engine::AudioSource> clickAudioSource;
  Engine::Ref<Engine::AudioSource> colorCompleteAudioSource;
  Engine::Ref<Engine::AudioSource> victoryAudioSource;

  void Fields(Engine::Archive& ar) override;

  // Mutes (false) or unmutes all game audio through the master parameter.
  void SetAudioEnabled(bool enabled);
  // 0 dB when enabled, -100 dB otherwise.
  void SetGroupEnabled(const std::string& paramName, bool enabled);
  void PlayClick();
  void PlayColorComplete();
  // Loops the shot sound from its start; a second call restarts it.
  void PlayShoot();
  void StopShoot();
  // Pitch between shootPitchMin and shootPitchMax, ratio limited to 0..1.
  void UpdateShoot(float ratio);
  void PlayVictory();
};
