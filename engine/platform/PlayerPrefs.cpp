/*
 * Keeps the preferences as one JSON object in memory and mirrors it to disk. Each access goes
 * through Loaded(), which reads the file on first use, after Reload or when the data directory has
 * changed. Setters and deletions alter the object and then write the whole of it through Save.
 */
#include "engine/platform/PlayerPrefs.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace Engine {

namespace {
struct Store {
  bool loaded = false;
  std::string path;
  // The ordered variant keeps keys in insertion order, so rewriting does not shuffle the file.
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
};
Store& S() {
  static Store s;
  return s;
}

Store& Loaded() {
  Store& s = S();
  std::string path = PlayerPrefs::FilePath();
  if (s.loaded && s.path == path) return s;
  // Marked before reading, so a missing file counts as an empty store and is not looked up again
  // on every access.
  s.loaded = true;
  s.path = path;
  s.values = nlohmann::ordered_json::object();
  std::string text;
  if (ReadWholeFile(path, text)) {
    // With exceptions off, bad JSON returns a discarded value, which fails is_object just as a
    // valid array would. The file stays as it is until the next Save.
    auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_object())
      s.values = std::move(parsed);
    else
      Log::Warning("Preferences in " + path + " are unreadable; starting from defaults");
  }
  return s;
}
}  // namespace

std::string PlayerPrefs::FilePath() { return Application::persistentDataPath() + "/prefs.json"; }

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  // A value of another type gives the fallback, not a conversion: a stored 1.5 is not an integer
  // here, while GetFloat accepts a stored 3.
  return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  return it != v.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
  auto& v = Loaded().values;
  auto it = v.find(key);
  return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
  Loaded().values[key] = value;
  Save();
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  Loaded().values[key] = value;
  Save();
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Loaded().values[key] = value;
  Save();
}
bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) {
  // Erasing an absent key changes nothing, though the file is still rewritten.
  Loaded().values.erase(key);
  Save();
}
void PlayerPrefs::DeleteAll() {
  Loaded().values = nlohmann::ordered_json::object();
  Save();
}

// A failed write is only logged; the values stay in memory and the next Save tries them again.
void PlayerPrefs::Save() {
  auto& s = Loaded();
  std::string error;
  if (!WriteFileAtomically(s.path, s.values.dump(), &error)) Log::Error("Cannot save preferences: " + error);
}

// Only clears the flag; the old values are dropped when the next access calls Loaded().
void PlayerPrefs::Reload() { S().loaded = false; }

}  // namespace Engine
