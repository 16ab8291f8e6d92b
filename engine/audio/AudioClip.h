#pragma once
// A sound: PCM samples (8 or 16 bit, mono or stereo) read from a WAV file. As a record:
//   {"type": "AudioClip", "file": "sounds/shoot.wav"}   (path under the content root)
// A file that is not a WAV we can play, or that ends early, is refused with an error naming
// the file and what is wrong; nothing half-read is kept.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace Engine {

class AudioClipError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class AudioClip : public Asset {
public:
  std::string file;  // designer field: WAV path relative to the content root

  // Throws AudioClipError naming `path` when the file cannot be used.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
  // Same, from bytes in memory; `label` names the source in errors.
  static std::shared_ptr<AudioClip> FromWavBytes(const std::vector<uint8_t>& bytes, const std::string& label);
  // Logs the error and returns null instead of throwing.
  static std::shared_ptr<AudioClip> TryLoadWav(const std::string& path);

  float length() const { return frequency > 0 ? float(double(samples) / frequency) : 0; }
  int frequency = 0;   // sample frames per second
  int channels = 0;    // 1 or 2
  int bitsPerSample = 0;
  int64_t samples = 0;  // sample frames
  const std::vector<uint8_t>& pcm() const { return data; }

  // OpenAL buffer holding the samples, uploaded on first use; 0 when there is no device.
  unsigned Buffer();

  ~AudioClip() override;
  void Fields(Archive& ar) override;

private:
  std::vector<uint8_t> data;
  unsigned buffer = 0;
  unsigned bufferGeneration = 0;
};

}  // namespace Engine
