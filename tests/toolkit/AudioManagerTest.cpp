/*
 * Steps a scene frame by frame to check mixer switches, music changes, cross fades and short
 * sounds, using silent clips built in memory. The base fixture opens the audio device and supplies
 * looping sources; the derived one adds a mixer with two named volume parameters and a manager
 * that writes to them. Fade tests run frames of 0.25 s, so the volume after each frame can be
 * worked out by hand. Tests of short sounds instead compare the clip's length with the time that
 * has passed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/audio/AudioManager.h"
#include "toolkit/audio/SFX.h"
#include "toolkit/audio/SFXInstance.h"

using namespace Engine;
using Kesto::Toolkit::AudioManager;
using Kesto::Toolkit::SFX;
using Kesto::Toolkit::SFXInstance;

namespace {

// A mono 16-bit WAV of `seconds` of silence at 8 kHz.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
  // Appends the lowest bytes of v, low byte first, as WAV requires: 8000 in four bytes becomes
  // 0x40, 0x1F, 0, 0.
  auto put = [](std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  // One frame is a single two-byte sample, so 10 seconds give 80000 frames and 160000 bytes. A
  // fraction of a frame is cut off.
  const uint32_t frames = uint32_t(seconds * 8000), data = frames * 2;
  std::vector<uint8_t> b;
  for (char c : std::string("RIFF")) b.push_back(uint8_t(c));
  // The RIFF size covers what follows its own field: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data chunk's header make 36, plus the samples.
  put(b, 36 + data, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
  // The format chunk in order: its length 16, format 1 for PCM, one channel, 8000 frames a second,
  // 16000 bytes a second, 2 bytes a frame, 16 bits a sample.
  put(b, 16, 4), put(b, 1, 2), put(b, 1, 2), put(b, 8000, 4), put(b, 16000, 4), put(b, 2, 2), put(b, 16, 2);
  for (char c : std::string("data")) b.push_back(uint8_t(c));
  put(b, data, 4);
  // Zero is silence for signed 16-bit samples.
  b.resize(b.size() + data, 0);
  auto clip = AudioClip::FromWavBytes(b, name);
  clip->name = name;
  return clip;
}

class AudioFixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The real OpenAL path on its null output: no sound card on build machines.
    AudioDevice::PreferNullOutput();
    AudioDevice::Open();
  }
  void SetUp() override { Time::Reset(); }
  void TearDown() override {
    // Templates live in a store outside the scene, so they do not go away with it and would be
    // left over for the next test.
    for (GameObject* t : templates) Resources::TemplateStore().DestroyImmediate(t);
  }

  // The object is inactive while the fields are set, so playOnAwake is already off when the source
  // wakes up. Looping matters too: a source that is found stopped was stopped by a call, not by
  // reaching the end of its clip.
  AudioSource* Source(const std::string& name, float seconds = 10) {
    GameObject* go = scene.CreateGameObject(name);
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->loop = true;
    s->clip = Clip(name, seconds);
    go->SetActive(true);
    return s;
  }

  std::vector<GameObject*> templates;
  Scene scene;
};

// ---- AudioManager ----

class AudioManagerTest : public AudioFixture {
protected:
  void SetUp() override {
    AudioFixture::SetUp();
    music = std::make_shared<AudioMixerGroup>();
    sfx = std::make_shared<AudioMixerGroup>();
    mixer = std::make_shared<AudioMixer>();
    mixer->groups = {music, sfx};
    mixer->exposedParameters = {{"MusicVolume", music}, {"SfxVolume", sfx}};
    manager = scene.CreateGameObject("Audio")->AddComponent<AudioManager>();
    manager->mixer = mixer;
    manager->musicVolumeParamName = "MusicVolume";
    manager->sfxVolumeParamName = "SfxVolume";
  }
  float Db(const std::string& param) {
    // A value that no test expects, so a failed lookup also shows up in the caller's comparison.
    float db = 12345;
    EXPECT_TRUE(mixer->GetFloat(param, db));
    return db;
  }

  std::shared_ptr<AudioMixerGroup> music, sfx;
  std::shared_ptr<AudioMixer> mixer;
  AudioManager* manager = nullptr;
};

TEST_F(AudioManagerTest, GroupsSwitchBetweenFullAndSilent) {
  // Neither 0 nor -100, so a write by the manager at its creation would be noticed.
  music->volume = -7;
  scene.Frame(0.02f);
  EXPECT_FLOAT_EQ(Db("MusicVolume"), -7) << "creation leaves the mixer's own values";

  manager->SetSFXEnabled(false);
  EXPECT_FLOAT_EQ(Db("SfxVolume"), -100);
  manager->SetSFXEnabled(true);
  EXPECT_FLOAT_EQ(Db("SfxVolume"), 0);
  manager->SetMusicEnabled(false);
  EXPECT_FLOAT_EQ(Db("MusicVolume"), -100);
  EXPECT_FLOAT_EQ(Db("SfxVolume"), 0);

  // The result is music at full and effects silent, so the two arguments cannot be read as "music
  // enabled, effects enabled" in the manner of the setters above.
  manager->Setup(false, true);
  EXPECT_FLOAT_EQ(Db("MusicVolume"), 0);
  EXPECT_FLOAT_EQ(Db("SfxVolume"), -100);

  // Music first, then effects: with one parameter for both, the effects' switch wins.
  manager->musicVolumeParamName = "SfxVolume";
  // Music writes -100 to the shared parameter and the effects then write 0; the opposite order
  // would end at -100.
  manager->Setup(true, false);
  EXPECT_FLOAT_EQ(Db("SfxVolume"), 0);
}

TEST_F(AudioManagerTest, PlayMusicReplacesTheCurrentOne) {
  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  // Starts away from 1 to show that PlayMusic itself sets full volume.
  b->volume = 0.2f;
  manager->StopCurrentMusic();  // nothing current: nothing happens
  manager->PlayMusic(a);
  EXPECT_TRUE(a->isPlaying());
  manager->PlayMusic(b);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 1);
  EXPECT_EQ(manager->currentMusicSource.get(), b);
  manager->StopCurrentMusic();
  EXPECT_FALSE(b->isPlaying());
  EXPECT_FALSE(manager->currentMusicSource.IsSet());
}

TEST_F(AudioManagerTest, CrossFadeStepsOncePerFrameAndLeavesTheNewSourceBelowFull) {
  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  manager->PlayMusic(a);
  manager->CrossFadeMusic(b, 1);
  EXPECT_EQ(manager->currentMusicSource.get(), b) << "current at once";
  EXPECT_TRUE(b->isPlaying());
  // The loop checks before it steps, so the first pair, 0 and 1, is set by CrossFadeMusic itself,
  // before a frame has run. Each frame then adds 0.25 / 1 to the new source. The fourth frame
  // brings the elapsed time to the full second, which ends the fade without another volume step,
  // and b stays at 0.75.
  const float expectedNew[] = {0, 0.25f, 0.5f, 0.75f};
  for (float v : expectedNew) {
    EXPECT_FLOAT_EQ(b->volume, v);
    EXPECT_FLOAT_EQ(a->volume, 1 - v);
    EXPECT_TRUE(a->isPlaying());
    scene.Frame(0.25f);
  }
  EXPECT_FALSE(a->isPlaying()) << "the old music stops once the fade is done";
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 0.75f);
  EXPECT_FALSE(manager->crossFadeRoutine);
  scene.Frame(0.25f);
  EXPECT_FLOAT_EQ(b->volume, 0.75f) << "nothing raises it to full";
}

TEST_F(AudioManagerTest, ZeroDurationSwapsAtOnceAndLeavesTheVolume) {
  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  manager->PlayMusic(a);
  b->volume = 0.3f;
  manager->CrossFadeMusic(b, 0);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FALSE(a->isPlaying());
  // PlayMusic would have set b to 1; a swap without duration touches neither volume.
  EXPECT_FLOAT_EQ(b->volume, 0.3f);
  EXPECT_FLOAT_EQ(a->volume, 1);
}

TEST_F(AudioManagerTest, ANewFadeOrPlayCancelsTheRunningFadeWhereItStands) {
  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  AudioSource* c = Source("C");
  manager->PlayMusic(a);
  manager->CrossFadeMusic(b, 1);
  scene.Frame(0.25f);
  scene.Frame(0.25f);  // a at 0.5, b at 0.5
  manager->PlayMusic(c);
  // Six frames are 1.5 s, longer than the whole fade, so a fade still running would have moved a
  // away from 0.5.
  for (int i = 0; i < 6; ++i) scene.Frame(0.25f);
  // b became the current music as soon as the fade began, so PlayMusic stops b. Nothing stops a,
  // which goes on at half volume beside c.
  EXPECT_TRUE(a->isPlaying()) << "the source fading out is not stopped";
  EXPECT_FLOAT_EQ(a->volume, 0.5f);
  EXPECT_FALSE(b->isPlaying()) << "the current music was stopped";
  EXPECT_TRUE(c->isPlaying());
  EXPECT_FLOAT_EQ(c->volume, 1);

  // Fading from a source that is gone: it is skipped, the new one still fades in.
  manager->CrossFadeMusic(b, 0.5f);
  // c was the music being faded out. b's first step is 0.25 / 0.5 = 0.5, and the second frame
  // reaches the end of the fade.
  DestroyImmediate(c->gameObject());
  scene.Frame(0.25f);
  EXPECT_FLOAT_EQ(b->volume, 0.5f);
  scene.Frame(0.25f);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FALSE(manager->crossFadeRoutine);
}

TEST_F(AudioManagerTest, FadingIntoTheMusicAlreadyPlayingKeepsItPlaying) {
  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  manager->PlayMusic(a);
  manager->CrossFadeMusic(a, 0.5f);
  for (int i = 0; i < 4; ++i) scene.Frame(0.25f);
  EXPECT_TRUE(a->isPlaying());
  EXPECT_FLOAT_EQ(a->volume, 1);
  EXPECT_EQ(manager->currentMusicSource.get(), a);

  // Asked again while it is still fading in: the fade goes on to its end, nothing is stopped.
  manager->CrossFadeMusic(b, 1);
  scene.Frame(0.25f);
  // b is already the current music here. Treating it as the old source as well would stop it when
  // the fade ends.
  manager->CrossFadeMusic(b, 1);
  for (int i = 0; i < 5; ++i) scene.Frame(0.25f);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 0.75f);
  EXPECT_FALSE(a->isPlaying());

  // The current source stopped behind the manager's back fades in again from silence.
  b->Stop();
  manager->CrossFadeMusic(b, 0.5f);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 0);
  // The volumes are 0, then 0.25 / 0.5 = 0.5, then the end. The shorter fade has fewer steps and
  // so stops at 0.5 where the one-second fade stops at 0.75.
  for (int i = 0; i < 3; ++i) scene.Frame(0.25f);
  EXPECT_TRUE(b->isPlaying());
  EXPECT_FLOAT_EQ(b->volume, 0.5f);
}

// ---- SFX and SFXInstance ----

TEST_F(AudioFixture, PlayWithOnlyAClipBuildsAFlatSoundThatGoesWhenDone) {
  Transform* parent = scene.CreateGameObject("Burst")->transform();
  // Away from the origin, so that the zero local position and the world position checked below are
  // different values.
  parent->localPosition = Vector3(3, 1, -2);
  SFX sfx;
  sfx.clip = Clip("Pop", 0.1f);
  sfx.group = std::make_shared<AudioMixerGroup>();

  SFXInstance* instance = sfx.Play(parent);
  ASSERT_NE(instance, nullptr);
  // The Ref can be tested after the object has been destroyed, when a plain pointer would dangle.
  Ref<GameObject> go = instance->gameObject();
  EXPECT_EQ(go->name, "SFX_Pop");
  EXPECT_EQ(go->transform()->parent(), parent);
  EXPECT_EQ(go->transform()->localPosition, Vector3(0, 0, 0));
  EXPECT_EQ(go->transform()->position(), Vector3(3, 1, -2));
  AudioSource* source = instance->audioSource;
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source, go->GetComponent<AudioSource>());
  EXPECT_EQ(source->spatialBlend, 0);
  EXPECT_EQ(source->clip, sfx.clip);
  EXPECT_EQ(source->outputAudioMixerGroup, sfx.group);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(instance->autoDestroyOnEnd);

  // Four frames make 0.08 s, less than the 0.1 s clip; the next four bring it to 0.16 s, past its
  // end.
  for (int i = 0; i < 4; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(go) << "still playing";
  for (int i = 0; i < 4; ++i) scene.Frame(0.02f);
  EXPECT_FALSE(go) << "destroyed once the clip has finished";
}

TEST_F(AudioFixture, NothingToPlayGivesNoObject) {
  SFX sfx;
  // Counted before "P" is created, hence the one extra object expected below.
  const size_t before = scene.ObjectCount();
  EXPECT_EQ(sfx.Play(scene.CreateGameObject("P")->transform()), nullptr);
  EXPECT_EQ(scene.ObjectCount(), before + 1);
}

TEST_F(AudioFixture, TemplatesAreCopiedAndTheirClipKeptUnlessOneIsGiven) {
  GameObject* t = Resources::TemplateStore().CreateGameObject("LoopSound");
  templates.push_back(t);
  auto* tSource = t->AddComponent<AudioSource>();
  tSource->loop = true;
  auto* tInstance = t->AddComponent<SFXInstance>();
  tInstance->autoDestroyOnEnd = false;
  Transform* parent = scene.CreateGameObject("Parent")->transform();

  SFX sfx;
  sfx.customTemplate = tInstance;
  SFXInstance* noClip = sfx.Play(parent);
  ASSERT_NE(noClip, nullptr);
  EXPECT_NE(noClip, tInstance) << "a copy, not the template";
  // The name comes from the SFX's own clip, else from the template's clip, else it is "noclip";
  // the three copies in this test cover these cases in reverse.
  EXPECT_EQ(noClip->gameObject()->name, "SFX_noclip");
  ASSERT_TRUE(noClip->audioSource);
  EXPECT_EQ(noClip->audioSource->gameObject(), noClip->gameObject()) << "found on its own object";

  tSource->clip = Clip("Hum", 0.05f);
  SFXInstance* kept = sfx.Play(parent);
  EXPECT_EQ(kept->gameObject()->name, "SFX_Hum");
  sfx.clip = Clip("Buzz", 0.05f);
  SFXInstance* replaced = sfx.Play(parent);
  EXPECT_EQ(replaced->gameObject()->name, "SFX_Buzz");
  EXPECT_EQ(tSource->clip->name, "Hum") << "the template is untouched";

  // Kept alive by the template's choice, even once stopped.
  Ref<GameObject> go = kept->gameObject();
  // Stopping and switching off are tried one after the other, as an instance with autoDestroyOnEnd
  // set goes when its sound is over or its object is switched off.
  kept->audioSource->Stop();
  scene.Frame(0.02f);
  go->SetActive(false);
  scene.Frame(0.02f);
  EXPECT_TRUE(go);
}

TEST_F(AudioFixture, SwitchingOffASoundDestroysIt) {
  Transform* effect = scene.CreateGameObject("Effect")->transform();
  SFX sfx;
  sfx.clip = Clip("Long", 5);
  Ref<GameObject> go = sfx.Play(effect)->gameObject();
  scene.Frame(0.02f);
  ASSERT_TRUE(go);
  // Only the parent is switched off, and the sound must follow. The clip lasts 5 s, so it cannot
  // have ended by itself after two short frames.
  effect->gameObject()->SetActive(false);  // as when the effect goes back to its pool
  scene.Frame(0.02f);
  EXPECT_FALSE(go);
}

TEST_F(AudioFixture, PitchShiftsBySemitonesAlongTheIntervalTables) {
  auto* instance = scene.CreateGameObject("S")->AddComponent<SFXInstance>();
  instance->autoDestroyOnEnd = false;
  instance->audioSource = instance->gameObject()->AddComponent<AudioSource>();
  // The count is a number of steps along a scale and semitones is the shift expected from it: on
  // majorScale 7 steps give an octave, 12, and 9 give 16. A count of 0 or below shifts nothing.
  // The mirrored scale is back at 0 after 14 steps.
  struct Case {
    const std::vector<int32_t>* scale;
    int32_t count;
    int32_t semitones;
  } cases[] = {
      {&SFXInstance::majorScale, 7, 12},          {&SFXInstance::majorScale, 9, 16},
      {&SFXInstance::majorScale, 0, 0},           {&SFXInstance::majorScale, -3, 0},
      {&SFXInstance::majorScaleMirrored, 7, 12},  {&SFXInstance::majorScaleMirrored, 14, 0},
      {&SFXInstance::majorScaleLoop, 7, -2},      {&SFXInstance::majorScaleLoop, 8, 0},
      {&SFXInstance::test, 10, 0},                {&SFXInstance::test, 4, 0},
  };
  for (const auto& c : cases) {
    instance->RisingPitchShiftingScale(*c.scale, c.count);
    // The same source is used for all cases, so this also shows that each call sets the pitch
    // afresh and does not multiply the previous one.
    EXPECT_FLOAT_EQ(instance->audioSource->pitch, std::pow(1.06f, float(c.semitones))) << c.count;
  }
  instance->RisingPitchShiftingSemiTone(-12);
  EXPECT_FLOAT_EQ(instance->audioSource->pitch, std::pow(1.06f, -12.0f));
  // Twelve steps down by the twelfth root of two would give exactly 0.5, which the tolerance of
  // 0.0001 rules out.
  EXPECT_NEAR(instance->audioSource->pitch, 0.4970f, 1e-4f) << "1.06, not the twelfth root of two";
}

}  // namespace
