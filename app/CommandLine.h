#pragma once
// The game binary's flags.
#include <cstdint>
#include <string>

struct CommandLine {
  std::string dataDir;
  std::string assetsDir;
  bool headless = false;
  int64_t frames = -1;
  bool hasSeed = false;
  uint64_t seed = 0;
  bool help = false;
  int autoplay = 0;  // levels to play by themselves; 0 is a normal run
  std::string screenshot;  // PNG of the last frame, written when the run ends
  bool pauseAtExit = false;  // end with the app going to the background (reminders are scheduled)
  bool ar = false;  // every level in the AR view (the desktop tracking emulator)
  std::string model;  // a glTF model played as a one-off level
  std::string analytics;  // an analytics endpoint for this run, in place of the scene's
};

// False with a one-line reason for unknown flags and bad values.
bool ParseCommandLine(int argc, char** argv, CommandLine& out, std::string& error);
std::string CommandLineHelp();
