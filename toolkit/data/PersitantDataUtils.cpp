/*
 * Handles whole text records on disk: reading, parsing, replacing, deleting and setting them
 * aside. ReadText brings in the bytes under a size limit and ParseText turns them into JSON, and
 * both throw on failure. WriteTextReplacing, MoveAside and CopyAside log a failure instead and
 * report it through their return value. The two aside methods share one naming scheme. The state
 * kept between calls is a single hook, which WriteTextReplacing hands to the atomic write.
 */
#include "toolkit/data/PersitantDataUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/DateTime.h"
#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Application.h"

namespace Kesto::Toolkit {

namespace {
// A function-local static is built on first use, so the hook exists even when another static
// initializer asks for it early.
PersitantDataUtils::BeforeReplaceHook& Hook() {
  static PersitantDataUtils::BeforeReplaceHook hook;
  return hook;
}

std::string ErrnoText() { return std::strerror(errno); }


// "YYYYMMDD-HHMMSS" of the local wall clock.
std::string TimeStamp() {
  std::string s = Engine::DateTime::ToString(Engine::DateTime::Now());  // YYYY-MM-DD HH:MM:SS
  std::string out;
  for (char c : s) {
    // The space becomes the one dash that stays, while the dashes and colons drop out: 2031-04-05
    // 06:07:08 gives 20310405-060708.
    if (c == ' ')
      out += '-';
    else if (c != '-' && c != ':')
      out += c;
  }
  return out;
}
}  // namespace

std::string PersitantDataUtils::GetFullPersitantPath(const std::string& subPath) {
  return Engine::Application::persistentDataPath() + "/" + subPath;
}

// True means only that the path is not known to be missing. A directory at the path counts as
// existing too.
bool PersitantDataUtils::FileExists(const std::string& fullPath) {
  struct stat st {};
  if (::stat(fullPath.c_str(), &st) == 0) return true;
  // Only a plain "not there" counts as missing; anything else (a permission problem, say) is
  // left to the read, which reports it, so the record is never taken for absent by mistake.
  return errno != ENOENT && errno != ENOTDIR;
}

std::string PersitantDataUtils::ReadText(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the file: " + ErrnoText());
  struct stat st {};
  // The size is compared only for a regular file. If stat fails here, the check inside the read
  // loop still enforces the limit.
  if (::stat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<unsigned long long>(st.st_size) > kMaxRecordBytes)
    throw std::runtime_error("the file has " + std::to_string(st.st_size) + " bytes, more than the " +
                             std::to_string(kMaxRecordBytes) + " a record may have");
  // Read at most one byte past the limit, in case the file grew since the check.
  std::string text;
  char buffer[65536];
  // A short last chunk makes read() fail although bytes arrived, so gcount() keeps the loop going
  // for it. A 70000-byte file comes in as 65536 and then 4464 bytes, and a third read of zero
  // bytes ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxRecordBytes)
      throw std::runtime_error("the file has more than the " + std::to_string(kMaxRecordBytes) +
                               " bytes a record may have");
  }
  // Reaching the end sets only the eof and fail bits, so bad() singles out a real I/O error.
  if (in.bad()) throw std::runtime_error("cannot read the file");
  return text;
}

Json PersitantDataUtils::ParseText(const std::string& text) {
  // Follows where the parser is, so that a syntax error can name the member it was reading.
  struct Frame {
    bool array;
    // Elements count from zero, so the number completed is also the index of the one being read.
    size_t done = 0;   // elements completed so far (arrays)
    std::string key;   // member being read (objects)
  };
  // Declared outside the try block so that the open containers are still there when the catch
  // block builds the member path.
  std::vector<Frame> frames;
  // Runs after each plain value and each closed container, since either one completes an element
  // or member of the container around it.
  auto elementDone = [&] {
    if (frames.empty()) return;
    if (frames.back().array)
      ++frames.back().done;
    else
      frames.back().key.clear();  // between members
  };
  Json::parser_callback_t track = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start: frames.push_back({false, 0, {}}); break;
      case Json::parse_event_t::array_start: frames.push_back({true, 0, {}}); break;
      case Json::parse_event_t::key:
        if (!frames.empty()) frames.back().key = parsed.is_string() ? parsed.get<std::string>() : "";
        break;
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // The closed container has to go first, so that elementDone() advances its parent and not
        // the container itself.
        if (!frames.empty()) frames.pop_back();
        elementDone();
        break;
      case Json::parse_event_t::value: elementDone(); break;
    }
    // Returning false would make the parser discard the value just read.
    return true;
  };
  try {
    return Json::parse(text, track);
  } catch (const Json::exception& e) {  // a syntax error, or a number beyond any range
    std::string member;
    // Joins the open containers from the outside in. For {"a":[1,2,x]} the object frame holds key
    // a and the array frame has 2 done, which gives a[2]. An object between members ends the path.
    for (const Frame& f : frames) {
      if (f.array)
        member += "[" + std::to_string(f.done) + "]";
      else if (!f.key.empty())
        member += (member.empty() ? "" : ".") + f.key;
      else
        break;
    }
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at ..." -> "parse error at ..."
    if (auto at = what.find("] "); what.rfind("[json.exception.", 0) == 0 && at != std::string::npos)
      what = what.substr(at + 2);
    if (member.empty()) throw std::runtime_error(what);
    throw JsonDetail::MemberError(member, what);
  }
}

// The cap is tested before each step and a step adds at most four bytes, so the result can reach
// 403 bytes, or 406 with the trailing dots.
std::string PersitantDataUtils::OneLine(const std::string& text) {
  constexpr size_t kMaxLength = 400;
  std::string out;
  auto hex = [&](unsigned char c) {
    const char* digits = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
  };
  size_t i = 0;
  while (i < text.size() && out.size() < kMaxLength) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      hex(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // A whole, shortest-form UTF-8 sequence passes; anything else is shown byte by byte.
    size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // Length 0 marks a byte that cannot start a sequence. The bounds test also rejects a sequence
    // cut off by the end of the text and keeps the loop below from reading past it.
    bool valid = length > 0 && i + length <= text.size();
    // Continuation bytes have the form 10xxxxxx, so masking with 0xC0 must leave 0x80.
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid && length == 3) {
      const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogate
    }
    if (valid && length == 4) {
      const unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);  // overlong, beyond U+10FFFF
    }
    // Only the lead byte is consumed, so scanning resumes at the very next one: the bytes C3 28
    // come out as \xC3 followed by a plain parenthesis.
    if (!valid) {
      hex(c);
      ++i;
      continue;
    }
    out.append(text, i, length);
    i += length;
  }
  if (i < text.size()) out += "...";
  return out;
}

bool PersitantDataUtils::WriteTextReplacing(const std::string& fullPath, const std::string& text) {
  std::string error;
  if (Engine::WriteFileAtomically(fullPath, text, &error, Hook())) return true;
  Engine::Log::Error("Could not save the record " + fullPath + ": " + error);
  return false;
}

void PersitantDataUtils::RemoveData(const std::string& subPath) {
  const std::string path = GetFullPersitantPath(subPath);
  struct stat st {};
  // A missing file, or something other than a regular file, is left alone without a log line.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::unlink(path.c_str()) != 0)
    Engine::Log::Error("Could not remove the record " + path + ": " + ErrnoText());
}

namespace {
// "<path>.unreadable-YYYYMMDD-HHMMSS", with "-N" added while that name is taken.
std::string AsidePathFor(const std::string& path) {
  const std::string base = path + ".unreadable-" + TimeStamp();
  std::string target = base;
  // Tries the bare name first, then -1, -2 and so on, so a second record set aside within the same
  // second gets its own name.
  for (int n = 1; ::access(target.c_str(), F_OK) == 0; ++n) target = base + "-" + std::to_string(n);
  return target;
}
}  // namespace

// The copy goes through ReadText, so a file over the size limit is not copied. The original is
// left in place whatever happens, and an empty result means no copy was made.
std::string PersitantDataUtils::CopyAside(const std::string& subPath) {
  const std::string path = GetFullPersitantPath(subPath);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  const std::string target = AsidePathFor(path);
  std::string error;
  std::string text;
  try {
    text = ReadText(path);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty() && !Engine::WriteFileAtomically(target, text, &error)) {
    // The error text alone decides the outcome below, so a failed write must never leave it empty.
    if (error.empty()) error = "cannot write it";
  }
  if (!error.empty()) {
    Engine::Log::Error("Could not keep a copy of the record " + path + " as " + target + ": " + error);
    return "";
  }
  Engine::Log::Warning("The damaged record " + path + " was kept as " + target + " before its repair");
  return target;
}

std::string PersitantDataUtils::MoveAside(const std::string& subPath) {
  const std::string path = GetFullPersitantPath(subPath);
  struct stat st {};
  // Only a plain file is moved: a directory sitting at the record's path is not ours.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";

  const std::string target = AsidePathFor(path);

  // The contents are not read, so even a file that ReadText refuses for its size can be set aside.
  // Both names are in the same directory, so this is a plain rename.
  if (::rename(path.c_str(), target.c_str()) != 0) {
    Engine::Log::Error("Could not keep the unreadable record " + path + " aside as " + target +
                       ": " + ErrnoText());
    return "";
  }
  Engine::Log::Warning("The unreadable record " + path + " was kept as " + target);
  return target;
}

PersitantDataUtils::BeforeReplaceHook PersitantDataUtils::SetBeforeReplaceHook(BeforeReplaceHook hook) {
  // A moved-from std::function has an unspecified value, so the assignment that follows is needed
  // even when the new hook is empty.
  auto previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace Kesto::Toolkit
