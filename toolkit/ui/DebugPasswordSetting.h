#pragma once
// Where the debug switch's password comes from. It is not in the code's data or the scenes:
// the environment variable VERMELO_DEBUG_PASSWORD wins, else the "debugPassword" string of
// debug_settings.json in the persistent data directory, else the build's default. An empty
// value counts as unset, so no configuration ever makes an empty input unlock the panel. The
// value is never written to the log, and the build's default is kept only as a digest so its
// text is in no binary.
#include <cstdint>
#include <string>

namespace Kesto::Toolkit::UI {

class DebugPasswordSetting {
public:
  static constexpr const char* EnvironmentVariable = "VERMELO_DEBUG_PASSWORD";
  static constexpr const char* FileName = "debug_settings.json";
  static constexpr const char* FileKey = "debugPassword";
  // What Read gives when nothing is configured: then the input is checked against the
  // digest of the build's default instead.
  static constexpr const char* DefaultPassword = "";

  static std::string Read();
  // Compares without stopping at the first differing character. An empty `password` means
  // the build's default.
  static bool Matches(const std::string& input, const std::string& password);
  // Salted 64-bit FNV-1a: keeps the default's text out of the build, nothing more.
  static uint64_t Digest(const std::string& input);
};

}  // namespace Kesto::Toolkit::UI
