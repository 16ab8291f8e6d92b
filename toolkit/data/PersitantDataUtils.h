#pragma once
// Records kept as JSON files in the app's persistent data directory.
//
// Saving never leaves a half-written record behind: the text goes to a temporary file next to
// the record, is flushed to disk, and only then renamed over the old file, so after a crash
// or power loss the file holds either the old record or the new one.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "toolkit/data/JsonValue.h"

namespace Kesto::Toolkit {

class PersitantDataUtils {
public:
  PersitantDataUtils() = delete;

  // The persistent data directory + "/" + subPath.
  static std::string GetFullPersitantPath(const std::string& subPath);

  // False with obj empty when there is no file, or when it cannot be read or parsed (logged).
  // Members the record reads with a fallback (see ReadFallbacks) that cannot be read are
  // logged one line each and left at their defaults; `partly` tells whether that happened.
  template <class T>
  static bool LoadData(const std::string& subPath, std::shared_ptr<T>& obj, bool* partly = nullptr);

  // Writes obj over the file at subPath. Failures are logged, never thrown; the old file
  // stays as it was.
  template <class T>
  static void SaveData(const std::string& subPath, const T& obj);

  // Deletes the file at subPath if there is one.
  static void RemoveData(const std::string& subPath);

  // Moves the file at subPath aside, into the same directory under a name carrying the local
  // time ("<name>.unreadable-YYYYMMDD-HHMMSS"), so that a record we could not read is kept
  // for the player or support instead of being overwritten. Logs where it went and returns
  // the new full path; returns "" when there was no file or it could not be moved (logged).
  static std::string MoveAside(const std::string& subPath);
  // The same, but the file stays where it is and a copy of it goes aside (a record read in
  // part is kept as it was before its repaired form replaces it).
  static std::string CopyAside(const std::string& subPath);

  // A saved record is a few kilobytes; a file far beyond that is not one of ours, and reading
  // it whole could exhaust the memory of a phone.
  static constexpr size_t kMaxRecordBytes = 16u << 20;

  // Text level, used by the templates above. ReadText throws on failure (also for a file
  // larger than kMaxRecordBytes); WriteTextReplacing logs and returns false.
  static std::string ReadText(const std::string& fullPath);
  // Parses record text. A syntax error (or text that is not UTF-8) throws a MemberError that
  // names the member being read when it happened.
  static Json ParseText(const std::string& text);
  // `text` made fit for one log line: control characters and bytes that are not UTF-8 are
  // written as \xNN, and the length is capped.
  static std::string OneLine(const std::string& text);
  static bool WriteTextReplacing(const std::string& fullPath, const std::string& text);
  static std::string TemporaryPathFor(const std::string& fullPath) { return fullPath + ".tmp"; }

  // Tests: runs after the temporary file is flushed and before it replaces the record, so a
  // test can stop the process right there. Returns the previous hook.
  using BeforeReplaceHook = std::function<void(const std::string& temporaryPath)>;
  static BeforeReplaceHook SetBeforeReplaceHook(BeforeReplaceHook hook);

private:
  static bool FileExists(const std::string& fullPath);
};

template <class T>
bool PersitantDataUtils::LoadData(const std::string& subPath, std::shared_ptr<T>& obj, bool* partly) {
  const std::string path = GetFullPersitantPath(subPath);
  Engine::Log::Info("Loading " + path);
  obj.reset();
  if (partly) *partly = false;
  if (!FileExists(path)) return false;
  try {
    Json j = ParseText(ReadText(path));
    if (!j.is_object()) throw std::runtime_error(std::string("expected an object, found ") + j.type_name());
    auto record = std::make_shared<T>();
    ReadFallbacks fallbacks;
    ReadValue(j, *record);
    for (const ReadFallbacks::Entry& e : fallbacks.entries)
      Engine::Log::Error(OneLine("Could not read " + e.member + " in the record " + path + ": " + e.problem + "; " +
                                 (e.element ? e.skipped + " is left out" : e.skipped + " keeps its default")));
    if (partly) *partly = !fallbacks.entries.empty();
    obj = std::move(record);
    return true;
  } catch (const std::exception& e) {
    Engine::Log::Error("Could not read the record " + path + ": " + OneLine(e.what()));
    return false;
  }
}

template <class T>
void PersitantDataUtils::SaveData(const std::string& subPath, const T& obj) {
  const std::string path = GetFullPersitantPath(subPath);
  std::string text;
  try {
    text = WriteValue(obj).dump();
  } catch (const std::exception& e) {
    Engine::Log::Error("Could not save the record " + path + ": " + e.what());
    return;
  }
  WriteTextReplacing(path, text);
}

}  // namespace Kesto::Toolkit
