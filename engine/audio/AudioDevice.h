#pragma once
// The process's one OpenAL output. Opened on first use; when no device opens (a machine with
// no sound card) the game runs silent: sources still play, time out and report their state,
// they just produce no sound.
#include <string>

namespace Engine {

class AudioDevice {
public:
  // Opens the default device once; true when OpenAL output is live.
  static bool Open();
  static bool IsOpen();
  // Name of the open device ("" when silent).
  static std::string DeviceName();
  // Asks OpenAL for its null output (mixes, plays nothing) unless the environment already
  // chose a driver. Only effective before the first Open; headless runs and tests use it.
  static void PreferNullOutput();
  // Closes the device (sources and clips make new OpenAL objects on the next Open).
  static void Close();
  // Bumped on every open and close, so owners of OpenAL objects can tell theirs went stale.
  static unsigned generation();
};

}  // namespace Engine
