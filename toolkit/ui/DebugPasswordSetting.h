#pragma once
// Where the debug switch's password comes from. It is not in the code's data or the scenes:
// the environment variable VERMELO_DEBUG_PASSWORD wins, else the "debugPassword" string of
// debug_settings.json in the persistent data directory, else the build's default. An empty
// value counts as unset, so no configuration ever makes an empty input unlock the panel. The
// value is never written to the log.
#include <string>

namespace Kesto::Toolkit::UI {

class DebugPasswordSetting {
public:
  static constexpr const char* EnvironmentVariable = "VERMELO_DEBUG_PASSWORD";
  static constexpr const char* FileName = "debug_settings.json";
  static constexpr const char* FileKey = "debugPassword";
  static constexpr const char* DefaultPassword = "kesto";

  static std::string Read();
  // Compares without stopping at the first differing character.
  static bool Matches(const std::string& input, const std::string& password);
};

}  // namespace Kesto::Toolkit::UI
