/*
 * Keeps two records of playback: a position worked out from the unscaled frame clock, and an
 * OpenAL source that follows it when a device is live. Play, Pause, UnPause and Stop change the
 * clock state whether or not OpenAL has a source, and Update ends a clip that has run out and
 * pushes the current settings. The OpenAL source is made on the first audible Play, reused by
 * later ones, and replaced when the device generation has changed.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/Archive.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {
// OpenAL takes only positive pitches; the host's negative ones play at the same rate here.
float AlPitch(float p) { return std::clamp(std::fabs(p), 0.01f, 100.0f); }
}  // namespace

void AudioSource::Fields(Archive& ar) {
  ar("clip", clip);
  ar("outputAudioMixerGroup", outputAudioMixerGroup);
  ar("volume", volume);
  ar("pitch", pitch);
  ar("loop", loop);
  ar("mute", mute);
  ar("playOnAwake", playOnAwake);
  ar("spatialBlend", spatialBlend);
}

// The position is anchored rather than added up per frame. Anchored at 2 s with pitch 1.5, it
// reads 2 + 3 * 1.5 = 6.5 s after three seconds.
double AudioSource::Position() const {
  if (!playing) return 0;
  if (paused) return startPosition;
  return startPosition + (double(Time::unscaledTime()) - anchorTime) * std::fabs(anchorPitch);
}

void AudioSource::Rebase() {
  // Must come first, since Position still needs the old anchor time and pitch.
  startPosition = Position();
  anchorTime = Time::unscaledTime();
  anchorPitch = pitch;
}

// Asking can change the state: the first call past the end of a non-looping clip clears `playing`,
// which is why that member is mutable.
bool AudioSource::isPlaying() const {
  if (!playing || paused) return false;
  if (!loop && clip && Position() >= double(clip->length())) {
    playing = false;  // the clip has run out
    return false;
  }
  return true;
}

float AudioSource::time() const {
  if (!playing || !clip || clip->length() <= 0) return 0;
  double p = Position();
  double len = clip->length();
  // A looping 3 s clip at position 7 reads 1; without loop it would read 3.
  return float(loop ? std::fmod(p, len) : std::min(p, len));
}

float AudioSource::EffectiveGain() const {
  if (mute) return 0;
  float g = std::max(volume, 0.0f);
  if (outputAudioMixerGroup) g *= outputAudioMixerGroup->Gain();
  return g;
}

void AudioSource::Sync() {
  // Time already passed is counted at the old pitch, and only what follows at the new one. A
  // paused source is left out because UnPause takes the current pitch itself.
  if (playing && !paused && pitch != anchorPitch) Rebase();
  if (!source || sourceGeneration != AudioDevice::generation()) return;
  alSourcef(source, AL_GAIN, EffectiveGain());
  alSourcef(source, AL_PITCH, AlPitch(pitch));
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
  Stop();
  if (!clip || clip->length() <= 0) return;
  playing = true;
  paused = false;
  startPosition = 0;
  anchorTime = Time::unscaledTime();
  anchorPitch = pitch;
  unsigned buffer = clip->Buffer();  // 0 when silent
  if (!buffer) return;
  if (!source || sourceGeneration != AudioDevice::generation()) {
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return;  // out of voices: play on silently
    source = id;
    sourceGeneration = AudioDevice::generation();
    // Fixed at the listener's own position, so moving the listener neither pans nor fades the
    // sound.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
  }
  alSourcei(source, AL_BUFFER, ALint(buffer));
  Sync();
  alSourcePlay(source);
  alPlaying = true;
}

void AudioSource::Stop() {
  playing = false;
  paused = false;
  alPlaying = false;
  if (source && sourceGeneration == AudioDevice::generation()) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);  // lets the clip's buffer go
  }
}

void AudioSource::Pause() {
  if (!isPlaying()) return;
  // Taken before `paused` is set, because a paused Position returns startPosition unchanged.
  startPosition = Position();
  paused = true;
  if (source && sourceGeneration == AudioDevice::generation()) alSourcePause(source);
}

void AudioSource::UnPause() {
  if (!playing || !paused) return;
  paused = false;
  // Starting a new anchor leaves the time spent paused out of the position.
  anchorTime = Time::unscaledTime();
  anchorPitch = pitch;
  if (source && sourceGeneration == AudioDevice::generation()) alSourcePlay(source);
}

// isPlaying may have cleared `playing` in an earlier query, so alPlaying is what shows that OpenAL
// has yet to be stopped. Stop clears it, so this happens once per run.
void AudioSource::Update() {
  // The frame clock says when a clip is over; the device is told to match.
  if (alPlaying && !paused && !isPlaying()) Stop();
  Sync();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::ReleaseSource() {
  if (source && sourceGeneration == AudioDevice::generation() && AudioDevice::IsOpen()) {
    ALuint id = source;
    alSourceStop(id);
    alDeleteSources(1, &id);
  }
  // OnDestroy and the destructor both come here; the zero makes the second call do nothing.
  source = 0;
}

void AudioSource::OnDestroy() { ReleaseSource(); }

AudioSource::~AudioSource() { ReleaseSource(); }

VERMELO_COMPONENT(AudioSource, "AudioSource");

}  // namespace Engine
