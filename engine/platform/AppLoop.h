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
};

}  // namespace Engine
