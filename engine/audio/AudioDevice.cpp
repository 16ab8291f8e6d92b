/*
 * Owns the OpenAL device and context in one function-local state that the static methods share.
 * Open creates both or neither, and Close takes them down and allows a new Open. Each success of
 * either bumps the generation that clips and sources compare with their own.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>

#include "engine/base/Log.h"

namespace Engine {

namespace {
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Set before the first attempt and cleared only when an open device is closed, so after a
  // failure Open returns false at once and the warning is not repeated.
  bool tried = false;
  unsigned generation = 1;
  std::string name;
};
DeviceState& D() {
  static DeviceState d;
  return d;
}
}  // namespace

void AudioDevice::PreferNullOutput() {
  if (D().tried) return;
  // The final 0 keeps a value already present in the environment.
  setenv("ALSOFT_DRIVERS", "null", 0);
}

bool AudioDevice::Open() {
  DeviceState& d = D();
  if (d.context) return true;
  if (d.tried) return false;
  d.tried = true;
  d.device = alcOpenDevice(nullptr);
  if (!d.device) {
    Log::Warning("No audio device could be opened: sound is off.");
    return false;
  }
  d.context = alcCreateContext(d.device, nullptr);
  if (!d.context || !alcMakeContextCurrent(d.context)) {
    Log::Warning("The audio device gave no usable context: sound is off.");
    if (d.context) alcDestroyContext(d.context);
    alcCloseDevice(d.device);
    d.context = nullptr;
    d.device = nullptr;
    return false;
  }
  const ALCchar* n = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
  d.name = n ? n : "";
  ++d.generation;
  // The static initialiser registers the exit handler once, however often the device is reopened.
  static bool closeAtExit = (std::atexit([] { AudioDevice::Close(); }), true);
  (void)closeAtExit;
  return true;
}

bool AudioDevice::IsOpen() { return D().context != nullptr; }

std::string AudioDevice::DeviceName() { return D().name; }

unsigned AudioDevice::generation() { return D().generation; }

void AudioDevice::Close() {
  DeviceState& d = D();
  if (!d.context) return;
  // The context must stop being current before it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
  d.context = nullptr;
  d.device = nullptr;
  d.name.clear();
  d.tried = false;
  ++d.generation;
}

}  // namespace Engine
