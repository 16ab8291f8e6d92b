#pragma once
// The app loop: a window on SDL2 with an OpenGL context, or headless frames of fixed length.
#include <cstdint>
#include <functional>
#include <string>

namespace Engine {

class Scene;

struct AppLoopOptions {
  bool headless = false;
  int64_t frames = -1;          // stop after this many frames; -1 runs until quit
  int width = 720, height = 1280;  // a phone-shaped portrait window
  std::string title = "Vermelo";
};

class AppLoop {
public:
  // Runs frames of `scene` until quit or the frame limit. Returns the process exit code.
  static int Run(Scene& scene, const AppLoopOptions& options);
  // Whether a display can be opened (DISPLAY or WAYLAND_DISPLAY and SDL's video start).
  static bool DisplayAvailable();
  // The window's size for a display whose usable area is usableW x usableH: as asked when it
  // fits, else shrunk with its shape kept so that all of it, title bar included, is on screen.
  static void FitToDisplay(int& width, int& height, int usableW, int usableH);
};

}  // namespace Engine
