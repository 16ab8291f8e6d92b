/*
 * Looks up the configured debug password and checks typed input against one. Read tries the
 * environment first and opens the settings file only when that gives nothing; no result is cached.
 * Matches takes the password as an argument: a non-empty one is compared byte by byte, an empty
 * one sends the input through Digest.
 */
#include "toolkit/ui/DebugPasswordSetting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace Kesto::Toolkit::UI {

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;  // a settings file, not a data dump
constexpr uint64_t kDefaultDigest = 0x3e611e3d64fbc45eull;

std::string FromFile() {
  const std::string& dir = Engine::Application::persistentDataPath();
  if (dir.empty()) return {};
  std::filesystem::path path = std::filesystem::path(dir) / DebugPasswordSetting::FileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {};
  // Failure is reported through ec instead of an exception. The limit is tested before reading,
  // and exactly 65536 bytes still passes.
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    Engine::Log::Warning(std::string("Ignoring ") + DebugPasswordSetting::FileName + ": unreadable or too large");
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions off, broken JSON comes back as a discarded value, which is not an object, so
  // find runs on objects alone.
  auto doc = nlohmann::json::parse(content, nullptr, false);
  auto it = doc.is_object() ? doc.find(DebugPasswordSetting::FileKey) : doc.end();
  if (doc.is_discarded() || !doc.is_object() || (it != doc.end() && !it->is_string())) {
    // Say which file, never what it holds.
    Engine::Log::Warning(std::string("Ignoring ") + DebugPasswordSetting::FileName + ": not a settings object");
    return {};
  }
  return it == doc.end() ? std::string() : it->get<std::string>();
}

}  // namespace

std::string DebugPasswordSetting::Read() {
  if (const char* env = std::getenv(EnvironmentVariable); env && *env) return env;
  if (std::string fromFile = FromFile(); !fromFile.empty()) return fromFile;
  return DefaultPassword;
}

uint64_t DebugPasswordSetting::Digest(const std::string& input) {
  static const char salt[] = "vermelo debug switch";
  uint64_t h = 14695981039346656037ull;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const char* c = salt; *c; ++c) mix(static_cast<unsigned char>(*c));
  // The loop stops before the salt's terminator, so this zero byte marks where the salt ends.
  // Changing the salt, this byte or the order changes which input kDefaultDigest matches.
  mix(0);
  for (char c : input) mix(static_cast<unsigned char>(c));
  return h;
}

bool DebugPasswordSetting::Matches(const std::string& input, const std::string& password) {
  if (password.empty()) return (Digest(input) ^ kDefaultDigest) == 0;
  // A length mismatch already decides the result, yet the loop still covers the whole input. The
  // modulo keeps the index inside a shorter password: with 4 characters, input index 5 reads
  // password index 1.
  unsigned diff = input.size() == password.size() ? 0u : 1u;
  for (size_t i = 0; i < input.size(); ++i)
    diff |= unsigned(static_cast<unsigned char>(input[i]) ^ static_cast<unsigned char>(password[i % password.size()]));
  return diff == 0;
}

}  // namespace Kesto::Toolkit::UI
