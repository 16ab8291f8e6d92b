#include "engine/services/share/ShareSheet.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>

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

std::shared_ptr<ShareSheet::Request> ShareSheet::Share(const std::string& path) {
  namespace fs = std::filesystem;
  auto request = std::make_shared<Request>();
  request->file = path;
  auto finish = [&](Result r) {
    request->state->store(int(r));
    return request;
  };
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    Log::Warning("Nothing to share: no file " + path);
    return finish(Result::NothingToShare);
  }
  // Absolute, so the opener can never read the path as one of its options.
  const std::string full = fs::absolute(path, ec).string();
  if (ec) {
    Log::Warning("Nothing to share: no file " + path);
    return finish(Result::NothingToShare);
  }
  request->file = full;
  Log::Info("Sharing " + full);
  if (CurrentHandler()) {
    const Result handed = CurrentHandler()(full);
    return finish(handed == Result::Pending ? Result::Opened : handed);
  }
  if (Application::headless()) return finish(Result::Opened);
  pid_t pid;
  char arg0[] = "xdg-open";
  std::string copy = full;
  char* argv[] = {arg0, copy.data(), nullptr};
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Log::Warning("No application to share " + full);
    return finish(Result::NoApplication);
  }
  // xdg-open hands over and returns, or says it found nothing (a non-zero exit). Reaped beside
  // the game: it may take its time, and no zombie is left.
  // (No logging there: the log belongs to the main thread; the caller reports the answer.)
  std::thread([pid, state = request->state] {
    int status = 0;
    const bool opened = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    state->store(int(opened ? Result::Opened : Result::NoApplication));
  }).detach();
  return request;
}

bool ShareSheet::ShareFile(const std::string& path) {
  const Result r = Share(path)->result();
  return r != Result::NothingToShare && r != Result::NoApplication;
}

}  // namespace Engine
