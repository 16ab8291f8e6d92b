/*
 * Replaces files in one step and reads them whole. A write goes through temporary file, fsync,
 * close, optional hook, rename and directory fsync, and that order is what protects the old
 * content. Failures before the rename takes effect remove the temporary file once it has been
 * opened.
 */
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace Engine {

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error,
                         const std::function<void(const std::string&)>& beforeReplace) {
  // Reads errno at the time of the call, so the cleanup paths below save it and restore it around
  // close and unlink.
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  std::string tmp = path + ".tmp";
  // O_TRUNC discards what an interrupted earlier write may have left behind.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot create " + tmp);
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      errno = saved;
      return fail("cannot write " + tmp);
    }
    // write may take only part: 4096 of 10000 bytes leaves 5904 for the next round. Empty content
    // skips the loop and yields an empty file.
    p += n;
    left -= size_t(n);
  }
  // Without this flush, a crash after the rename could leave the new name on incomplete data.
  if (::fsync(fd) != 0) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot flush " + tmp);
  }
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot close " + tmp);
  }
  if (beforeReplace) beforeReplace(tmp);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail("cannot replace it with " + tmp);
  }
  // The rename itself reaches the disk with the directory.
  auto slash = path.find_last_of('/');
  // "a/b.json" gives "a", "/b.json" gives "/", and "b.json" gives ".".
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// `content` is assigned only on success; an empty file succeeds with an empty string.
bool ReadWholeFile(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  content = ss.str();
  return true;
}

}  // namespace Engine
