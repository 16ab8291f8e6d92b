/*
 * Tests WAV reading, playback timing and mixer gain on clips the tests build byte by byte. Wav
 * makes a file image in memory, Write puts it in a scratch directory, and AudioClip loads it by
 * path or through a JSON record under the resource root. Playback is checked by stepping scene
 * frames of a fixed length, so no test waits for real sound to finish. Game time, the resource
 * root and the audio device belong to the whole process: the fixture resets time before each test,
 * restores the root after it, and opens the device once for the suite.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Low byte first, as WAV requires: 0x1234 goes out as 34 12 on any host. Bits above the sixteenth
// are dropped, which Put32 relies on when it sends the low half and then the high half.
void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }
void PutTag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// A PCM WAV file of `frames` sample frames of a quiet saw wave, with an extra chunk before the
// data (as editors write) so the reader has to skip one.
std::vector<uint8_t> Wav(int channels, int bits, uint32_t rate, uint32_t frames, uint16_t format = 1) {
  // Bytes in one sample frame over its channels: two channels of 16 bits give 4.
  uint32_t block = uint32_t(channels * bits / 8);
  uint32_t dataSize = frames * block;
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  // The RIFF size counts all that follows it: 4 for the WAVE tag, 24 for the fmt chunk, 12 for
  // LIST with its pad byte, 8 for the data header, then the samples. Adding a chunk below means
  // adding its bytes here.
  Put32(b, 4 + 24 + 12 + 8 + dataSize);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, format);
  Put16(b, uint32_t(channels));
  Put32(b, rate);
  Put32(b, rate * block);
  Put16(b, block);
  Put16(b, uint32_t(bits));
  PutTag(b, "LIST");
  Put32(b, 3);  // odd size: one pad byte follows
  // PutTag copies four bytes, so the string's closing zero goes out as the pad byte that the size
  // of 3 leaves out.
  PutTag(b, "abc");  // with its pad byte
  PutTag(b, "data");
  Put32(b, dataSize);
  for (uint32_t i = 0; i < dataSize; ++i) b.push_back(uint8_t(i * 7));
  return b;
}

struct AudioFixture : ::testing::Test {
  static void SetUpTestSuite() {
    // No sound card on the build machines: OpenAL's null output still runs the real path.
    AudioDevice::PreferNullOutput();
    // Open comes after the output preference, which has to be known when the device is chosen.
    AudioDevice::Open();
  }
  void SetUp() override {
    Time::Reset();
    // The process id keeps test programs running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("vermelo-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    fs::create_directories(dir / "records");
  }
  void TearDown() override {
    // Clips loaded from the scratch root are dropped and the real root restored before the
    // directory goes, so a later test cannot meet records from this one.
    Resources::UnloadAll();
    Resources::SetRoot(VERMELO_ASSETS_DIR);
    fs::remove_all(dir);
  }
  // A name with a folder in it needs that folder to exist already, since a stream does not create
  // one; SetUp makes "sounds" and "records". The temporary stream closes at the end of its
  // statement, so the file is complete when its path is returned.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = (dir / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p;
  }
  fs::path dir;
};

TEST_F(AudioFixture, ReadsPcmWavFiles) {
  struct Case {
    int channels, bits;
    uint32_t rate, frames;
  } cases[] = {{1, 16, 44100, 22050}, {2, 16, 22050, 2205}, {1, 8, 8000, 8000}, {2, 8, 11025, 1}};
  for (auto c : cases) {
    auto clip = AudioClip::LoadWav(Write("t.wav", Wav(c.channels, c.bits, c.rate, c.frames)));
    EXPECT_EQ(clip->channels, c.channels);
    EXPECT_EQ(clip->bitsPerSample, c.bits);
    EXPECT_EQ(clip->frequency, int(c.rate));
    EXPECT_EQ(clip->samples, int64_t(c.frames));
    EXPECT_FLOAT_EQ(clip->length(), float(c.frames) / float(c.rate));
    EXPECT_EQ(clip->name, "t");
    // Reading the file needs no device, so only the upload is skipped when none could be opened.
    if (AudioDevice::IsOpen()) {
      EXPECT_NE(clip->Buffer(), 0u) << "the device takes the samples";
    }
  }
}

TEST_F(AudioFixture, BadFilesGiveAClearErrorAndNoClip) {
  // 56 bytes of headers and 1600 of samples. Cutting 100 from the end leaves the data chunk short,
  // while keeping 20 stops just after the fmt chunk's size, before its body.
  auto good = Wav(1, 16, 8000, 800);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"data cut short", {good.begin(), good.end() - 100}, "truncated: the data chunk ends early"},
      {"header only", {good.begin(), good.begin() + 20}, "truncated"},
      {"empty", {}, "not a WAV file"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV file"},
      {"float samples", Wav(1, 32, 8000, 10, 3), "unsupported encoding 3"},
      {"24 bit", Wav(1, 24, 8000, 10), "unsupported sample size 24"},
      {"six channels", Wav(6, 16, 8000, 10), "unsupported channel count 6"},
      {"no rate", Wav(1, 16, 0, 10), "unsupported sample rate 0"},
  };
  // LoadWav throws with the path and the reason; TryLoadWav, at the end, turns the same kind of
  // failure into a null clip and a logged error.
  for (auto& c : cases) {
    std::string path = Write("bad.wav", c.bytes);
    try {
      AudioClip::LoadWav(path);
      ADD_FAILURE() << c.label << ": accepted";
    } catch (const AudioClipError& e) {
      EXPECT_NE(std::string(e.what()).find(path + ": "), std::string::npos) << c.label;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
    }
  }
  LogCapture cap;
  EXPECT_EQ(AudioClip::TryLoadWav((dir / "missing.wav").string()), nullptr);
  EXPECT_TRUE(cap.Contains("missing.wav: cannot be read", LogLevel::Error));
}

TEST_F(AudioFixture, ClipRecordsLoadTheirFile) {
  Write("sounds/shoot.wav", Wav(1, 16, 8000, 4000));
  auto cut = Wav(1, 16, 8000, 4000);
  // Half of 8056 bytes is 4028: the headers are whole, but only 3972 of the 8000 promised sample
  // bytes remain.
  cut.resize(cut.size() / 2);
  Write("sounds/cut.wav", cut);
  std::ofstream(dir / "records/Shoot.json") << R"({"type": "AudioClip", "file": "sounds/shoot.wav"})";
  std::ofstream(dir / "records/Cut.json") << R"({"type": "AudioClip", "file": "sounds/cut.wav"})";
  Resources::SetRoot(dir.string());

  auto clip = Resources::Load<AudioClip>("Shoot");
  ASSERT_TRUE(clip);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
  try {
    Resources::Load<AudioClip>("Cut");
    ADD_FAILURE() << "a cut file loaded";
  } catch (const SerializationError& e) {
    // Loaded through a record, the clip's error arrives as a SerializationError that names the
    // member at fault and still carries the reader's reason.
    EXPECT_NE(std::string(e.what()).find("member 'file'"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("truncated"), std::string::npos) << e.what();
  }
}

TEST_F(AudioFixture, SourcePlaysForTheClipsLengthInGameTime) {
  Scene scene;
  auto clip = AudioClip::LoadWav(Write("beep.wav", Wav(1, 16, 8000, 2000)));  // 0.25 s
  auto* src = scene.CreateGameObject("Beep")->AddComponent<AudioSource>();
  EXPECT_FALSE(src->isPlaying()) << "no clip: nothing to play on enable";
  src->Play();
  EXPECT_FALSE(src->isPlaying());

  src->clip = clip;
  src->Play();
  EXPECT_TRUE(src->isPlaying()) << "playing right after Play";
  // Twelve frames make 0.24 s, just inside the clip's 0.25 s; one more passes its end.
  for (int i = 0; i < 12; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.24f, 1e-4f);
  scene.Frame(0.02f);
  EXPECT_FALSE(src->isPlaying()) << "0.26 s have passed";

  src->pitch = 2;  // twice as fast: done in half the time
  src->Play();
  // At double pitch the clip lasts 0.125 s: six frames reach 0.12 s and the seventh 0.14 s.
  for (int i = 0; i < 6; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(src->isPlaying());
  scene.Frame(0.02f);
  EXPECT_FALSE(src->isPlaying());

  src->pitch = 1;
  src->loop = true;
  src->Play();
  for (int i = 0; i < 40; ++i) scene.Frame(0.02f);
  EXPECT_TRUE(src->isPlaying()) << "a loop keeps playing";
  // 40 frames are 0.8 s, three full rounds of 0.25 s and 0.05 s into the fourth.
  EXPECT_NEAR(src->time(), 0.05f, 1e-3f);

  src->loop = false;
  src->Play();
  scene.Frame(0.1f);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  scene.Frame(1.0f);  // paused time does not count
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.1f, 1e-4f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  src->Stop();  // stopping a stopped source is harmless
}

TEST_F(AudioFixture, PlayOnAwakeAndSwitchingOff) {
  Scene scene;
  auto clip = AudioClip::LoadWav(Write("beep.wav", Wav(2, 8, 8000, 8000)));
  GameObject* go = scene.CreateGameObject("Music");
  // The object is inactive while the source is added, so the clip is in place before the first
  // enable, which is what starts playback.
  go->SetActive(false);
  auto* src = go->AddComponent<AudioSource>();
  src->clip = clip;
  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  src->playOnAwake = false;
  go->SetActive(true);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, MixerParametersDriveGroupGainInDecibels) {
  auto master = std::make_shared<AudioMixerGroup>();
  auto sfx = std::make_shared<AudioMixerGroup>();
  sfx->parent = master;
  sfx->volume = -6;
  AudioMixer mixer;
  mixer.groups = {master, sfx};
  mixer.exposedParameters = {{"MasterVolume", master}, {"SfxVolume", sfx}};

  float db = 1;
  ASSERT_TRUE(mixer.GetFloat("SfxVolume", db));
  EXPECT_FLOAT_EQ(db, -6);
  EXPECT_FALSE(mixer.GetFloat("Nope", db));
  EXPECT_FALSE(mixer.SetFloat("Nope", 0));

  struct Case {
    float masterDb, sfxDb, gain;
  } cases[] = {{0, 0, 1}, {-20, 0, 0.1f}, {0, -40, 0.01f}, {-100, 0, 1e-5f}, {6, -6, 1}, {-10, -10, 0.1f}};
  // Levels add up in decibels from a group through its parents, and the sum becomes a gain of
  // 10^(dB/20): -10 and -10 give -20 dB, or 0.1. The tolerance scales with the gain so that 1e-5
  // is checked as strictly as 1.
  for (auto c : cases) {
    ASSERT_TRUE(mixer.SetFloat("MasterVolume", c.masterDb));
    ASSERT_TRUE(mixer.SetFloat("SfxVolume", c.sfxDb));
    EXPECT_NEAR(sfx->Gain(), c.gain, c.gain * 1e-4f) << c.masterDb << " " << c.sfxDb;
  }
  ASSERT_TRUE(mixer.GetFloat("MasterVolume", db));
  EXPECT_FLOAT_EQ(db, -10);
  // Clearing drops the value set by code and brings back the group's own -6.
  mixer.ClearFloat("SfxVolume");
  EXPECT_FLOAT_EQ(sfx->volume, -6);

  Scene scene;
  auto* src = scene.CreateGameObject("S")->AddComponent<AudioSource>();
  src->volume = 0.5f;
  src->outputAudioMixerGroup = sfx;
  mixer.SetFloat("MasterVolume", 0);
  mixer.SetFloat("SfxVolume", -20);
  // The source's volume multiplies the group's gain: 0.5 times 0.1 for -20 dB.
  EXPECT_NEAR(src->EffectiveGain(), 0.05f, 1e-6f);
  src->mute = true;
  EXPECT_FLOAT_EQ(src->EffectiveGain(), 0);

  sfx->parent = sfx;  // a loop in the data must not hang
  EXPECT_GE(sfx->Gain(), 0);
}

}  // namespace
