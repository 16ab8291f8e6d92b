#pragma once
// The platform's share sheet, for one image file. A desktop has no share sheet: the file opens
// in the system's opener (xdg-open, given the path as one argument, no shell), waited for on a
// thread of its own so the game never stalls on it. Headless runs only log what would be
// shared; tests plug a handler that receives the path instead.
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class ShareSheet {
public:
  // Opened: in an application (the desktop's opener); Downloaded: saved where the browser keeps
  // downloads; Handed: to a share sheet the player now sees, nothing more to say.
  enum class Result { Pending, Opened, NothingToShare, NoApplication, Downloaded, Handed };
  // One share under way. The desktop opener runs beside the game, never on the frame loop: its
  // answer (it found an application or not) arrives later; poll it from the frame loop.
  class Request {
  public:
    Result result() const { return Result(state->load()); }
    bool done() const { return result() != Result::Pending; }
    const std::string& path() const { return file; }

  private:
    friend class ShareSheet;
    std::shared_ptr<std::atomic<int>> state = std::make_shared<std::atomic<int>>(int(Result::Pending));
    std::string file;
  };

  // Hands the file to the share sheet (on the desktop: the system's opener) and returns at
  // once. What the player does in the sheet is not reported back.
  static std::shared_ptr<Request> Share(const std::string& path);
  // The same, answering at once: false when there is no such file or no opener could start.
  static bool ShareFile(const std::string& path);

  // A platform's share, or a test's: says what became of the file (Pending counts as Opened).
  using Handler = std::function<Result(const std::string& path)>;
  // Returns the handler it replaces; an empty one restores the system's opener.
  static Handler SetHandler(Handler handler);
};

}  // namespace Engine
