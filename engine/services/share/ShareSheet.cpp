#include "engine/services/share/ShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"

extern char** environ;

namespace Engine {

namespace {
ShareSheet::Handler& CurrentHandler() {
  static ShareSheet::Handler handler;
  return handler;
}
}  // namespace

ShareSheet::Handler ShareSheet::SetHandler(Handler handler) {
  Handler previous = std::move(CurrentHandler());
  CurrentHandler() = std::move(handler);
  return previous;
}

bool ShareSheet::ShareFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    Log::Warning("Nothing to share: no file " + path);
    return false;
  }
  // Absolute, so the opener can never read the path as one of its options.
  const std::string full = fs::absolute(path, ec).string();
  if (ec) {
    Log::Warning("Nothing to share: no file " + path);
    return false;
  }
  Log::Info("Sharing " + full);
  if (CurrentHandler()) {
    CurrentHandler()(full);
    return true;
  }
  if (Application::headless()) return true;
  pid_t pid;
  char arg0[] = "xdg-open";
  std::string copy = full;
  char* argv[] = {arg0, copy.data(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No application to share " + full);
    return false;
  }
  // xdg-open hands over and returns; reap it so no zombie is left.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Engine
