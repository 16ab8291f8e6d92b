/*
 * Drives VermeloAudioManager with real sources and a mixer in a small scene, on an audio device
 * that is asked for null output before it is opened. The clip is a WAV built in memory, exactly
 * one second long, so play positions can be worked out from the frame times. The fixture wires the
 * manager while its object is inactive and activates it last. The tests then call the manager and
 * read the effect from the mixer parameter and from the position, pitch and playing state of the
 * sources.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/VermeloAudioManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;

namespace {

// One second of silence, mono 16-bit at 8 kHz.
std::shared_ptr<AudioClip> Second() {
  // Appends the low bytes of v, lowest first, as WAV needs: 8000 is 0x1F40, so four bytes give 40
  // 1F 00 00.
  auto put = [](std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  std::vector<uint8_t> b;
  for (char c : std::string("RIFF")) b.push_back(uint8_t(c));
  // The RIFF size leaves out its own 8-byte start: a 44-byte header plus 16000 data bytes, less 8,
  // is 36 + 16000. The data is 8000 samples of 2 bytes.
  put(b, 36 + 16000, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
  // In order: format block size, PCM, one channel, sample rate, bytes per second (8000 * 2), bytes
  // per sample frame, bits per sample.
  put(b, 16, 4), put(b, 1, 2), put(b, 1, 2), put(b, 8000, 4), put(b, 16000, 4), put(b, 2, 2), put(b, 16, 2);
  for (char c : std::string("data")) b.push_back(uint8_t(c));
  put(b, 16000, 4);
  b.resize(b.size() + 16000, 0);
  return AudioClip::FromWavBytes(b, "second");
}

class VermeloAudioManagerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The real OpenAL path on its null output.
    AudioDevice::PreferNullOutput();
    AudioDevice::Open();
  }
  void SetUp() override {
    Time::Reset();
    master = std::make_shared<AudioMixerGroup>();
    mixer = std::make_shared<AudioMixer>();
    mixer->groups = {master};
    mixer->exposedParameters = {{"MasterVolume", master}};
    GameObject* go = scene.CreateGameObject("Audio");
    // Kept inactive until the mixer, pitch range and sources are set, so that activation finds the
    // manager complete.
    go->SetActive(false);
    audio = go->AddComponent<VermeloAudioManager>();
    audio->mixer = mixer;
    audio->materVolumeParamName = "MasterVolume";
    audio->shootPitchMin = 0.8f;
    audio->shootPitchMax = 1.4f;
    audio->shootAudio = Cue("Shoot");
    audio->clickAudioSource = Cue("Click");
    audio->colorCompleteAudioSource = Cue("ColorComplete");
    audio->victoryAudioSource = Cue("Victory");
    go->SetActive(true);
  }
  AudioSource* Cue(const std::string& name) {
    // Parents the source to the manager, so audio must be assigned before the first call.
    auto* s = scene.CreateGameObject(name, audio->transform())->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = Second();
    return s;
  }

  Scene scene;
  std::shared_ptr<AudioMixerGroup> master;
  std::shared_ptr<AudioMixer> mixer;
  VermeloAudioManager* audio = nullptr;
};

TEST_F(VermeloAudioManagerTest, MutingDrivesTheMasterParameter) {
  EXPECT_EQ(VermeloAudioManager::Instance(), audio);
  // Starts at a value neither check expects, so a GetFloat that left it alone would be noticed.
  float db = 1;
  audio->SetAudioEnabled(false);
  ASSERT_TRUE(mixer->GetFloat("MasterVolume", db));
  EXPECT_FLOAT_EQ(db, -100);
  audio->SetAudioEnabled(true);
  ASSERT_TRUE(mixer->GetFloat("MasterVolume", db));
  EXPECT_FLOAT_EQ(db, 0);
}

TEST_F(VermeloAudioManagerTest, ShotSoundLoopsRestartsAndStops) {
  AudioSource* shoot = audio->shootAudio;
  audio->StopShoot();  // nothing playing: nothing happens
  EXPECT_FALSE(shoot->isPlaying());

  audio->PlayShoot();
  EXPECT_TRUE(shoot->loop);
  // 60 frames of 0.02 s make 1.2 s; the one-second clip has wrapped once and stands at 0.2 s.
  for (int i = 0; i < 60; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(shoot->isPlaying()) << "loops past the clip's length";
  EXPECT_NEAR(shoot->time(), 0.2f, 1e-3f);
  audio->PlayShoot();
  EXPECT_NEAR(shoot->time(), 0, 1e-6f) << "a second call restarts it";
  EXPECT_TRUE(shoot->isPlaying());
  audio->StopShoot();
  EXPECT_FALSE(shoot->isPlaying());

  struct Case {
    float ratio, pitch;
  } cases[] = {{0, 0.8f}, {0.5f, 1.1f}, {1, 1.4f}, {-2, 0.8f}, {3, 1.4f}};
  // The pitch runs linearly over the range set in SetUp: ratio 0.5 gives 0.8 + 0.5 * 0.6 = 1.1.
  // Ratios outside 0 to 1 are clamped, so -2 gives 0.8 and 3 gives 1.4. The sound is stopped here,
  // and the pitch is still set.
  for (auto c : cases) {
    audio->UpdateShoot(c.ratio);
    EXPECT_FLOAT_EQ(shoot->pitch, c.pitch) << c.ratio;
  }
}

TEST_F(VermeloAudioManagerTest, CuesPlayFromTheirStart) {
  audio->PlayClick();
  audio->PlayColorComplete();
  scene.Frame(0.5f);
  // The second click goes back to 0 while the colour cue, on a source of its own, runs on from 0.5
  // s.
  audio->PlayClick();
  audio->PlayVictory();
  EXPECT_NEAR(audio->clickAudioSource->time(), 0, 1e-6f);
  EXPECT_NEAR(audio->colorCompleteAudioSource->time(), 0.5f, 1e-3f);
  for (AudioSource* s : {audio->clickAudioSource.get(), audio->colorCompleteAudioSource.get(),
                         audio->victoryAudioSource.get()})
    EXPECT_TRUE(s->isPlaying()) << s->gameObject()->name;
  EXPECT_FALSE(audio->victoryAudioSource->loop);
}

}  // namespace
