#pragma once
// The key-value preference store: "prefs.json" in the data directory, rewritten atomically on
// Save (and on every Set, since nothing else would save it before a crash).
#include <string>

namespace Engine {

class PlayerPrefs {
public:
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
  // Forgets what was read, so the next access reads the file again (data directory changed).
  static void Reload();
  static std::string FilePath();
};

}  // namespace Engine
