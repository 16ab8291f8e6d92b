#pragma once
// Whole-file writes that never leave a half-written file: the text goes to a temporary file in
// the same directory, is flushed to disk, then renamed over the old one.
#include <string>

namespace Engine {

// False with a reason in `error` when the file could not be written; the old file is intact.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error = nullptr);
// False when the file is missing or unreadable.
bool ReadWholeFile(const std::string& path, std::string& content);

}  // namespace Engine
