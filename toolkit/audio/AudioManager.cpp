/*
 * Switches music and sound effects through mixer parameters and keeps track of one current music
 * source. Direct play and cross-fade both cancel a fade in progress before changing that source,
 * so two fades never drive volumes together. The fade itself is a coroutine that advances once per
 * frame and stops the outgoing source at its end.
 */
#include "toolkit/audio/AudioManager.h"

#include "engine/assets/Archive.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Kesto::Toolkit {

VERMELO_COMPONENT(AudioManager, "AudioManager");

void AudioManager::Fields(Engine::Archive& ar) {
  ar("mixer", mixer);
  ar("sfxVolumeParamName", sfxVolumeParamName);
  ar("musicVolumeParamName", musicVolumeParamName);
}

void AudioManager::SetGroupEnabled(const std::string& paramName, bool enabled) {
  // Without a mixer the request is dropped, not remembered for a mixer assigned later.
  if (mixer) mixer->SetFloat(paramName, enabled ? 0.0f : -100.0f);
}

void AudioManager::Setup(bool sfxEnabled, bool musicEnabled) {
  SetMusicEnabled(musicEnabled);
  SetSFXEnabled(sfxEnabled);
}

void AudioManager::SetMusicEnabled(bool enabled) { SetGroupEnabled(musicVolumeParamName, enabled); }

void AudioManager::SetSFXEnabled(bool enabled) { SetGroupEnabled(sfxVolumeParamName, enabled); }

void AudioManager::StopCurrentMusic() {
  if (!currentMusicSource.IsSet()) return;
  // The reference can be set while its source no longer resolves, so the stop is guarded
  // separately and the reference is cleared either way.
  if (currentMusicSource) currentMusicSource->Stop();
  currentMusicSource.Reset();
}

void AudioManager::StopCrossFade() {
  if (crossFadeRoutine) StopCoroutine(crossFadeRoutine);
  crossFadeRoutine = {};
}

void AudioManager::PlayMusic(Engine::AudioSource* source) {
  // Cancelled first, or the old fade would go on writing volumes after the new music has started.
  StopCrossFade();
  StopCurrentMusic();
  if (!source) return;
  // An earlier fade may have left this source at a partial volume.
  source->volume = 1;
  source->Play();
  currentMusicSource.Reset(source);
}

void AudioManager::CrossFadeMusic(Engine::AudioSource* newSource, float duration) {
  Engine::Ref<Engine::AudioSource> prev = currentMusicSource;
  if (newSource && prev.get() == newSource) {
    // Fading into the music already playing would fade it out and stop it: it plays on, and a
    // fade that is bringing it in carries on.
    if (newSource->isPlaying()) return;
    // The same source, but no longer playing: it is dropped as the outgoing one, or the end of the
    // fade would stop the music it had just started.
    prev.Reset();
  }
  StopCrossFade();
  // Current before the routine's first step, which may already end it (duration 0).
  currentMusicSource.Reset(newSource);
  crossFadeRoutine = StartCoroutine(CrossFadeRoutine(prev, Engine::Ref<Engine::AudioSource>(newSource), duration));
}

Engine::Routine AudioManager::CrossFadeRoutine(Engine::Ref<Engine::AudioSource> prevSource,
                                               Engine::Ref<Engine::AudioSource> newSource, float duration) {
  if (newSource) newSource->Play();
  float t = 0;
  // With a duration of 2 and t at 0.5, the old source is at 0.75 and the new one at 0.25. A
  // duration of 0 skips the loop, so nothing divides by zero. Both references are tested on each
  // pass because a source can vanish during the wait.
  while (t < duration) {
    if (prevSource) prevSource->volume = 1 - t / duration;
    if (newSource) newSource->volume = t / duration;
    co_await Engine::WaitForEndOfFrame{};
    t += Engine::Time::deltaTime();
  }
  if (prevSource) prevSource->Stop();
  crossFadeRoutine = {};
  co_await Engine::NextFrame{};
}

}  // namespace Kesto::Toolkit
