#pragma once
// Reads the screen of an X server back as RGB pixels, for the windowed test. Kept apart from
// the test itself: Xlib's macros (None, Bool, Status) clash with everything else.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XScreen {
public:
  // Null when the display cannot be reached.
  static std::unique_ptr<XScreen> Open(const std::string& displayName);
  ~XScreen();
  // The root window's pixels in [0, width) x [0, height), rows from the top, 3 bytes each.
  bool Grab(int width, int height, std::vector<uint8_t>& rgb);

private:
  XScreen() = default;
  void* display = nullptr;
};
