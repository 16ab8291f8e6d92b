/*
 * Turns WAV data into raw PCM samples and hands them to OpenAL on demand. Loading from a path, or
 * from a record through Fields, ends in FromWavBytes, which walks the RIFF chunks and throws at
 * the first problem; TryLoadWav turns that exception into a log line and Fields into an archive
 * error. Buffer uploads the samples when first asked and keeps the OpenAL id with the device
 * generation it was made in, so an id from a closed device is not used again.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/Archive.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioDevice.h"
#include "engine/base/Log.h"

namespace Engine {

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

// `fail` throws in every case, so the code after a check may rely on that check having passed. The
// walk returns at the first data chunk and steps over chunks of kinds it does not know.
std::shared_ptr<AudioClip> AudioClip::FromWavBytes(const std::vector<uint8_t>& bytes, const std::string& label) {
  auto fail = [&](const std::string& what) -> void { throw AudioClipError(label + ": " + what); };
  const size_t n = bytes.size();
  const uint8_t* b = bytes.data();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    fail("not a WAV file (no RIFF/WAVE header)");
  bool haveFormat = false;
  uint16_t channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (true) {
    if (pos + 8 > n) fail(haveFormat ? "truncated: no data chunk" : "truncated: no fmt chunk");
    const uint8_t* chunk = b + pos;
    // Held in 64 bits so that adding a size near 4 GiB to `body` cannot wrap round and slip past
    // the bounds check.
    uint64_t size = U32(chunk + 4);
    size_t body = pos + 8;
    bool isData = std::memcmp(chunk, "data", 4) == 0;
    if (body + size > n) fail(isData ? "truncated: the data chunk ends early" : "truncated chunk");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) fail("fmt chunk too short");
      uint16_t format = U16(b + body);
      channels = U16(b + body + 2);
      rate = U32(b + body + 4);
      blockAlign = U16(b + body + 12);
      bits = U16(b + body + 14);
      if (format == kFormatExtensible && size >= 40) format = U16(b + body + 24);  // sub-format GUID
      if (format != kFormatPcm) fail("unsupported encoding " + std::to_string(format) + " (only PCM)");
      if (channels != 1 && channels != 2) fail("unsupported channel count " + std::to_string(channels));
      if (bits != 8 && bits != 16) fail("unsupported sample size " + std::to_string(bits) + " bits");
      if (rate == 0 || rate > 384000) fail("unsupported sample rate " + std::to_string(rate));
      // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame. As channels and bits were checked
      // above, this also keeps blockAlign from being zero in the division below.
      if (blockAlign != channels * bits / 8) fail("inconsistent block size");
      haveFormat = true;
    } else if (isData) {
      if (!haveFormat) fail("data chunk before the fmt chunk");
      auto clip = std::make_shared<AudioClip>();
      size_t frames = size_t(size) / blockAlign;  // a dangling partial frame is dropped
      clip->data.assign(b + body, b + body + frames * blockAlign);
      clip->channels = channels;
      clip->bitsPerSample = bits;
      clip->frequency = int(rate);
      clip->samples = int64_t(frames);
      return clip;
    }
    pos = body + size_t(size) + (size & 1);  // chunks are padded to even sizes
  }
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AudioClipError(path + ": cannot be read");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = FromWavBytes(bytes, path);
  clip->file = path;
  clip->name = std::filesystem::path(path).stem().string();
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::TryLoadWav(const std::string& path) {
  try {
    return LoadWav(path);
  } catch (const AudioClipError& e) {
    Log::Error(std::string("Audio clip not loaded: ") + e.what());
    return nullptr;
  }
}

void AudioClip::Fields(Archive& ar) {
  ar("file", file);
  if (!ar.IsReading() || file.empty()) return;
  std::string path = file.front() == '/' ? file : Resources::Root() + "/" + file;
  try {
    // Loads into a separate clip first, so a failure leaves this clip's samples as they were.
    // `file` is not copied back: LoadWav puts the full path there, while the record must keep the
    // path it was written with.
    auto loaded = LoadWav(path);
    data = std::move(loaded->data);
    frequency = loaded->frequency;
    channels = loaded->channels;
    bitsPerSample = loaded->bitsPerSample;
    samples = loaded->samples;
  } catch (const AudioClipError& e) {
    ar.Fail(ar.MemberPath("file"), e.what());
  }
}

unsigned AudioClip::Buffer() {
  if (!AudioDevice::Open() || data.empty()) return 0;
  if (buffer && bufferGeneration == AudioDevice::generation()) return buffer;
  ALuint id = 0;
  // Clears any earlier error, so the check below reports on alGenBuffers alone.
  alGetError();
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  ALenum format = channels == 2 ? (bitsPerSample == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                : (bitsPerSample == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
  alBufferData(id, format, data.data(), ALsizei(data.size()), ALsizei(frequency));
  if (alGetError() != AL_NO_ERROR) {
    // The id is not stored in `buffer` yet, so it must be freed here; a later call tries the
    // upload again.
    alDeleteBuffers(1, &id);
    Log::Error("The audio device refused the samples of clip " + name);
    return 0;
  }
  buffer = id;
  bufferGeneration = AudioDevice::generation();
  return buffer;
}

AudioClip::~AudioClip() {
  // An id from an earlier generation went with its device, and the same number may now name
  // another clip's buffer.
  if (buffer && bufferGeneration == AudioDevice::generation() && AudioDevice::IsOpen()) {
    ALuint id = buffer;
    alDeleteBuffers(1, &id);
  }
}

VERMELO_ASSET(AudioClip, "AudioClip");

}  // namespace Engine
