#pragma once
// Switches a mixer's music and sound-effect groups on and off and plays or cross-fades music
// sources. Offered to scenes; the game's own cue player does not go through it.
#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace Kesto::Toolkit {

class AudioManager : public Engine::Component {
public:
  // Designer data.
  std::shared_ptr<Engine::AudioMixer> mixer;
  std::string sfxVolumeParamName;
  std::string musicVolumeParamName;

  // Run time: the music playing (or fading in) now, and the cross-fade in progress.
  Engine::Ref<Engine::AudioSource> currentMusicSource;
  Engine::RoutineHandle crossFadeRoutine;

  void Fields(Engine::Archive& ar) override;

  // Music group first, then the sound-effect group.
  void Setup(bool sfxEnabled, bool musicEnabled);
  void SetMusicEnabled(bool enabled);
  void SetSFXEnabled(bool enabled);
  void StopCurrentMusic();
  // Cancels a running cross-fade where it stands, stops the current music, plays `source`.
  void PlayMusic(Engine::AudioSource* source);
  // Fades the current music out and `newSource` in over `duration` game seconds; `newSource`
  // becomes current at once.
  void CrossFadeMusic(Engine::AudioSource* newSource, float duration);

private:
  void SetGroupEnabled(const std::string& paramName, bool enabled);
  void StopCrossFade();
  Engine::Routine CrossFadeRoutine(Engine::Ref<Engine::AudioSource> prevSource,
                                   Engine::Ref<Engine::AudioSource> newSource, float duration);
};

}  // namespace Kesto::Toolkit
