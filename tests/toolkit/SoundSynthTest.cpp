/*
 * Checks the game's sounds from three sides: the synth tool must rebuild the committed WAV files
 * exactly, the loaded clips must have the expected format, length, loudness and ending, and the
 * game scene must have them on its audio sources. The tests share a fixture that owns a temporary
 * directory, which receives the tool's output in one test and serves as the persistent data path
 * in another. Clips are fetched through Resources, so the fixture unloads that after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CoreController.h"
#include "core/VermeloAudioManager.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneLoader.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "toolkit/effects/FX.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Base names without folder or extension; the first test adds "sounds/" and ".wav". The length of
// this list is also the number of files the tool is expected to write, so a new sound has to be
// listed here.
const std::vector<std::string> kSounds = {"Shoot", "Click", "ColorComplete", "Victory", "Burst"};

// A file that cannot be opened gives an empty string, so two missing files would compare equal.
// That is why the caller first asserts that one side is not empty.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins the two bytes of sample i, low byte first: 0x34, 0x12 become 0x1234, which is 4660, and
// the int16_t cast makes values from 0x8000 up negative. The offset i * 2 holds only for 16-bit
// mono data, and i must be below the sample count.
int Sample(const AudioClip& clip, int64_t i) {
  const auto& d = clip.pcm();
  return int16_t(uint16_t(d[size_t(i) * 2] | d[size_t(i) * 2 + 1] << 8));
}

struct SoundSynth : ::testing::Test {
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("vermelo-sound-synth-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    Resources::UnloadAll();
    fs::remove_all(dir);
  }
  // Runs the built tool into `out`; true when it exits 0.
  static bool Synth(const fs::path& out) {
    fs::path tool = fs::path(VERMELO_BINARY_DIR) / "vermelo-sound-synth";
    if (!fs::exists(tool)) {
      // ADD_FAILURE is used because gtest's ASSERT macros return without a value and so do not
      // compile in a function that returns bool.
      ADD_FAILURE() << tool << " is not built";
      return false;
    }
    // The quotes keep paths with spaces in one piece for the shell. Only standard output is
    // discarded, so the tool's error messages still show.
    std::string cmd = "'" + tool.string() + "' --out '" + out.string() + "' > /dev/null";
    return std::system(cmd.c_str()) == 0;
  }
  fs::path dir;
};

// Two runs agree with each other and with the committed files, so the assets are what the tool
// makes and a designer's rebuild changes nothing by accident.
TEST_F(SoundSynth, RebuildsTheBundledSoundsByteForByte) {
  ASSERT_TRUE(Synth(dir / "a"));
  ASSERT_TRUE(Synth(dir / "b"));
  size_t files = 0;
  // is_regular_file() adds 0 or 1. The count catches an extra file, which the loop over kSounds
  // would not look at.
  for (auto& e : fs::directory_iterator(dir / "a" / "sounds")) files += e.is_regular_file();
  EXPECT_EQ(files, kSounds.size());
  for (const std::string& name : kSounds) {
    std::string a = Bytes(dir / "a" / "sounds" / (name + ".wav"));
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a, Bytes(dir / "b" / "sounds" / (name + ".wav"))) << name;
    EXPECT_EQ(a, Bytes(fs::path(VERMELO_ASSETS_DIR) / "sounds" / (name + ".wav"))) << name << " is stale";
  }
}

TEST_F(SoundSynth, BundledClipsHaveTheirDesignedShape) {
  struct Case {
    std::string name;
    float minLength, maxLength;
  };
  const Case cases[] = {{"Shoot", 0.3f, 1.5f},      {"Click", 0.02f, 0.12f}, {"ColorComplete", 0.3f, 1.0f},
                        {"Victory", 1.3f, 1.7f},    {"Burst", 0.1f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = Resources::Load<AudioClip>("sounds/" + c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->bitsPerSample, 16);
    EXPECT_EQ(clip->frequency, 44100);
    EXPECT_GE(clip->length(), c.minLength);
    EXPECT_LE(clip->length(), c.maxLength);
    // One second of 16-bit mono at 44100 Hz takes 88200 bytes, so the longest length allowed
    // above, 1.7 s, needs 149940 bytes and fits under the limit of 153600.
    EXPECT_LT(fs::file_size(fs::path(VERMELO_ASSETS_DIR) / clip->file), 150u * 1024);
    int peak = 0;
    for (int64_t i = 0; i < clip->samples; ++i) peak = std::max(peak, std::abs(Sample(*clip, i)));
    EXPECT_GT(peak, 6000) << "audible";
    // One-shots end on silence, not on a click; the loop's last sample leads into its first.
    int last = Sample(*clip, clip->samples - 1);
    int next = c.name == "Shoot" ? Sample(*clip, 0) : 0;
    // The allowed step scales with the loudness of the clip: a peak of 10000 permits a difference
    // of up to 200.
    EXPECT_LE(std::abs(last - next), peak / 50);
  }
}

// The game scene's cue player is the core's, its sources carry the clips, stay silent until a
// cue and go through the master mute; the ball's burst plays the splat.
TEST_F(SoundSynth, TheGamePlaysTheClips) {
  Application::SetPersistentDataPath(dir.string());
  Time::Reset();
  AudioDevice::PreferNullOutput();
  {
    Scene scene;
    SceneLoader::LoadScene("Game", scene);
    CoreController* core = nullptr;
    for (GameObject* root : scene.RootObjects())
      if (!core) core = root->GetComponentInChildren<CoreController>(true);
    ASSERT_TRUE(core);
    VermeloAudioManager* audio = core->audioManager.get();
    ASSERT_TRUE(audio);
    EXPECT_EQ(VermeloAudioManager::Instance(), audio);
    // One frame runs before the checks, so a source that starts by itself would be caught by the
    // isPlaying check below.
    scene.Frame(1 / 60.0f);
    const std::pair<AudioSource*, std::string> cues[] = {{audio->shootAudio.get(), "sounds/Shoot"},
                                                         {audio->clickAudioSource.get(), "sounds/Click"},
                                                         {audio->colorCompleteAudioSource.get(), "sounds/ColorComplete"},
                                                         {audio->victoryAudioSource.get(), "sounds/Victory"}};
    audio->SetAudioEnabled(false);
    for (auto& [source, clip] : cues) {
      SCOPED_TRACE(clip);
      ASSERT_TRUE(source);
      EXPECT_EQ(source->clip, Resources::Load<AudioClip>(clip));
      EXPECT_FALSE(source->isPlaying());
      // -100 dB is an amplitude factor of 10^(-100/20) = 0.00001, a tenth of the bound used here.
      EXPECT_LT(source->EffectiveGain(), 1e-4f) << "-100 dB through the master";
    }
    audio->SetAudioEnabled(true);
    EXPECT_GT(audio->shootAudio->EffectiveGain(), 0.5f);

    auto* burst = Resources::LoadTemplate("fx/Burst")->GetComponent<Kesto::Toolkit::FX>();
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->soundFx.clip, Resources::Load<AudioClip>("sounds/Burst"));
    EXPECT_TRUE(burst->soundFx.group);
  }
}

}  // namespace
