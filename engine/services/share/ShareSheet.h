#pragma once
// The platform's share sheet, for one image file. A desktop has no share sheet: the file opens
// in the system's opener (xdg-open, given the path as one argument, no shell). Headless runs
// only log what would be shared; tests plug a handler that receives the path instead.
#include <functional>
#include <string>

namespace Engine {

class ShareSheet {
public:
  // False when there is no such file or nothing could open it. What the player does in the
  // sheet is not reported back.
  static bool ShareFile(const std::string& path);

  using Handler = std::function<void(const std::string& path)>;
  // Returns the handler it replaces; an empty one restores the system's opener.
  static Handler SetHandler(Handler handler);
};

}  // namespace Engine
