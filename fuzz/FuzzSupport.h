#pragma once
// Shared set-up of the fuzz targets: a private data directory, a quiet log, and a check that
// aborts (so libFuzzer reports the input) when an invariant does not hold.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace Fuzz {

[[noreturn]] inline void Broken(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

#define FUZZ_CHECK(cond, detail) \
  do {                           \
    if (!(cond)) ::Fuzz::Broken(#cond, (detail)); \
  } while (0)

// Log lines of the current input; kept off stderr, which would slow the fuzzer to a crawl.
inline std::vector<Engine::LogEntry>& Logged() {
  static std::vector<Engine::LogEntry> entries;
  return entries;
}

inline void QuietLog() {
  Engine::Log::SetSink([](const Engine::LogEntry& e) {
    if (Logged().size() < 64) Logged().push_back(e);
  });
}

// A fresh directory under $TMPDIR (or /tmp) that becomes the persistent data path; removed
// when the run ends normally.
inline std::string PrivateDataDirectory(const char* name) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) Broken("cannot create the data directory", pattern);
  static std::string dir;
  dir = buffer.data();
  Engine::Application::SetPersistentDataPath(dir);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  return dir;
}

}  // namespace Fuzz
