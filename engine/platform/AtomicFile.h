#pragma once
// Whole-file writes that never leave a half-written file: the text goes to a temporary file in
// the same directory, is flushed to disk, then renamed over the old one.
#include <functional>
#include <string>

namespace Engine {

// The temporary file is `path` + ".tmp". `beforeReplace`, when given, runs with its path after
// it is flushed and before the rename (crash tests stop or sabotage the write there).
// False with a reason in `error` when the file could not be written; the old file is intact.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr,
                         const std::function<void(const std::string&)>& beforeReplace = {});
// False when the file is missing or unreadable.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace Engine
