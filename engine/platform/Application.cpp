/*
 * Holds the process-wide platform settings and opens links. The settings live in one
 * PlatformState, reached through S(), and the setters replace its values for all later readers.
 * The data directory is resolved on first use unless it was set earlier. OpenURL filters a link
 * first, then gives it to the installed handler, the log or xdg-open, in that order.
 */
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/base/Log.h"

// POSIX leaves this declaration to the program; passing it on lets xdg-open inherit the session's
// variables.
extern char** environ;

namespace Engine {

namespace {
struct PlatformState {
  std::string dataPath;
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  int targetFrameRate = -1;
  bool headless = false;
  bool storageMayBeCleared = false;
  Application::UrlHandler urlHandler;
};
// A function-local static is built on first call, so other static initialisers can use it whatever
// their order.
PlatformState& S() {
  static PlatformState s;
  return s;
}
}  // namespace

std::string Application::DefaultPersistentDataPath() {
  // Empty variables count as unset. Without HOME too, the path becomes relative:
  // ./.local/share/vermelo.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/vermelo";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/vermelo";
}

// The first call may create the default directory, and so may throw. The reference is to the
// stored string, so a later SetPersistentDataPath changes what it shows.
const std::string& Application::persistentDataPath() {
  if (S().dataPath.empty()) SetPersistentDataPath(DefaultPersistentDataPath());
  return S().dataPath;
}

void Application::SetPersistentDataPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The directory check decides, not `ec`, which only adds the reason to the message. A throw here
  // leaves the previous path in place.
  if (!std::filesystem::is_directory(path))
    throw std::runtime_error("cannot create the data directory " + path +
                             (ec ? ": " + ec.message() : std::string()));
  // Callers append "/name" to the path, so "/data/game//" is stored as "/data/game"; the size test
  // keeps a lone "/".
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  S().dataPath = p;
}

RuntimePlatform Application::platform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }

const char* Application::PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
  }
  // Reached only for a value outside the enum.
  return "LinuxPlayer";
}

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }
bool Application::headless() { return S().headless; }
void Application::SetHeadless(bool h) { S().headless = h; }

bool Application::storageMayBeCleared() { return S().storageMayBeCleared; }
void Application::SetStorageMayBeCleared(bool mayBe) { S().storageMayBeCleared = mayBe; }

// Returns the old handler so a caller can put it back afterwards; an empty one uninstalls the
// current handler.
Application::UrlHandler Application::SetUrlHandler(UrlHandler handler) {
  auto previous = std::move(S().urlHandler);
  S().urlHandler = std::move(handler);
  return previous;
}

bool Application::IsSafeUrl(const std::string& url) {
  // Web pages and the stores' own addresses (Play, App Store); nothing that runs a program.
  static const char* schemes[] = {"https://", "http://", "market://", "itms-apps://", "itms://"};
  bool known = false;
  for (const char* s : schemes)
    if (url.rfind(s, 0) == 0) known = true;
  if (!known) return false;
  // Unsigned, because bytes of UTF-8 text from 0x80 up would be negative in a signed char and fail
  // the test below.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool Application::OpenURL(const std::string& url) {
  // A link is data from scenes or records: only known schemes reach the system's handler, and
  // it goes as one argument to xdg-open, never through a shell.
  if (!IsSafeUrl(url)) {
    Log::Warning("Refusing to open the link " + url);
    return false;
  }
  // Checked before headless, so an installed handler receives links in both modes. True means
  // handed over, not that the handler succeeded.
  if (S().urlHandler) {
    S().urlHandler(url);
    return true;
  }
  if (headless()) {
    Log::Info("Open URL " + url);
    return true;
  }
  pid_t pid;
  char arg0[] = "xdg-open";
  // argv takes writable char pointers, hence the copy.
  std::string copy = url;
  char* argv[] = {arg0, copy.data(), nullptr};
  // posix_spawnp searches PATH and returns its error code directly instead of setting errno.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No handler to open the link " + url);
    return false;
  }
  // xdg-open returns quickly after handing over; reap it so no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
  // A nonzero exit code or death by a signal counts as not opened.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Engine
