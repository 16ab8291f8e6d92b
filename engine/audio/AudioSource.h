#pragma once
// Plays a clip through the OpenAL device, or silently when there is none. The playing state
// follows the frame clock, not the sound card: a non-looping clip stops once its length (at
// its pitch) has passed, so headless runs and tests see the same states as a phone.
// Sounds follow real time like the host's, so the time scale does not stretch them.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;  // plays whenever the source is enabled
  float spatialBlend = 0;   // 0 is flat 2D; kept for data, every sound plays 2D

  void Fields(Archive& ar) override;

  // From the start (a playing source restarts).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Playback position in seconds within the clip.
  float time() const;

  // Gain OpenAL is given: volume, mute and the mixer group's gain.
  float EffectiveGain() const;
  // Pushes volume, pitch and loop to OpenAL (each frame does this too).
  void Sync();

  ~AudioSource() override;

protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

private:
  double Position() const;  // seconds into the clip, unwrapped
  void Rebase();
  void ReleaseSource();

  mutable bool playing = false;
  bool paused = false;
  double startPosition = 0;  // clip seconds at anchorTime
  double anchorTime = 0;     // unscaled clock
  float anchorPitch = 1;
  unsigned source = 0;
  bool alPlaying = false;  // OpenAL was told to play and not yet to stop
  unsigned sourceGeneration = 0;
};

}  // namespace Engine
