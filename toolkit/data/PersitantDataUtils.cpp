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

#include "engine/base/DateTime.h"
#include "engine/platform/Application.h"

namespace Kesto::Toolkit {

namespace {
PersitantDataUtils::BeforeReplaceHook& Hook() {
  static PersitantDataUtils::BeforeReplaceHook hook;
  return hook;
}

std::string ErrnoText() { return std::strerror(errno); }

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// "YYYYMMDD-HHMMSS" of the local wall clock.
std::string TimeStamp() {
  std::string s = Engine::DateTime::ToString(Engine::DateTime::Now());  // YYYY-MM-DD HH:MM:SS
  std::string out;
  for (char c : s) {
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
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read the file");
  return text.str();
}

bool PersitantDataUtils::WriteTextReplacing(const std::string& fullPath, const std::string& text) {
  const std::string temp = TemporaryPathFor(fullPath);
  auto fail = [&](const std::string& what) {
    Engine::Log::Error("Could not save the record " + fullPath + ": " + what);
    ::unlink(temp.c_str());
    return false;
  };

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Engine::Log::Error("Could not save the record " + fullPath + ": cannot create " + temp + ": " +
                       ErrnoText());
    return false;
  }
  if (!WriteAll(fd, text)) {
    std::string why = ErrnoText();
    ::close(fd);
    return fail("cannot write " + temp + ": " + why);
  }
  if (::fsync(fd) != 0) {
    std::string why = ErrnoText();
    ::close(fd);
    return fail("cannot flush " + temp + ": " + why);
  }
  if (::close(fd) != 0) return fail("cannot close " + temp + ": " + ErrnoText());

  if (Hook()) Hook()(temp);

  if (::rename(temp.c_str(), fullPath.c_str()) != 0)
    return fail("cannot replace it with " + temp + ": " + ErrnoText());

  // The rename itself must reach the disk too, or a power loss could bring the old name back.
  int dir = ::open(DirectoryOf(fullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void PersitantDataUtils::RemoveData(const std::string& subPath) {
  const std::string path = GetFullPersitantPath(subPath);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (::unlink(path.c_str()) != 0)
    Engine::Log::Error("Could not remove the record " + path + ": " + ErrnoText());
}

std::string PersitantDataUtils::MoveAside(const std::string& subPath) {
  const std::string path = GetFullPersitantPath(subPath);
  struct stat st {};
  // Only a plain file is moved: a directory sitting at the record's path is not ours.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";

  const std::string base = path + ".unreadable-" + TimeStamp();
  std::string target = base;
  for (int n = 1; ::access(target.c_str(), F_OK) == 0; ++n) target = base + "-" + std::to_string(n);

  if (::rename(path.c_str(), target.c_str()) != 0) {
    Engine::Log::Error("Could not keep the unreadable record " + path + " aside as " + target +
                       ": " + ErrnoText());
    return "";
  }
  Engine::Log::Warning("The unreadable record " + path + " was kept as " + target);
  return target;
}

PersitantDataUtils::BeforeReplaceHook PersitantDataUtils::SetBeforeReplaceHook(BeforeReplaceHook hook) {
  auto previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace Kesto::Toolkit
