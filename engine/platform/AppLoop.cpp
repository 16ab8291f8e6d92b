/*
 * Drives the scene frame by frame, either in an SDL2 window with an OpenGL 3.3 core context or
 * headless with a constant step. Run picks the mode, records it in Application and falls back to
 * headless when SDL cannot start. Both loops end at the frame limit or once a quit is requested,
 * which the window loop itself does on SDL_QUIT. Each window pass sets the screen size, feeds the
 * events, then draws, swaps and waits out the frame budget.
 */
#include "engine/platform/AppLoop.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Application.h"
#include "engine/render/GraphicsContext.h"
#include "engine/scene/Scene.h"

namespace Engine {

// A variable that is set but empty counts as absent.
bool AppLoop::DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

namespace {

// A rate of zero or below, such as the default -1, means 60 frames per second; a target of 30
// gives steps of 1/30 s.
float FrameSeconds() {
  int fps = Application::targetFrameRate();
  return 1.0f / float(fps > 0 ? fps : 60);
}

int RunHeadless(Scene& scene, const AppLoopOptions& o) {
  // Frames of exact length: a headless run is reproducible.
  const float dt = FrameSeconds();
  Screen::SetSize(o.width, o.height);
  // A negative limit runs until quit, and a limit of 0 runs no frame at all.
  for (int64_t i = 0; (o.frames < 0 || i < o.frames) && !Application::quitRequested(); ++i)
    scene.Frame(dt);
  return 0;
}

int RunWindow(Scene& scene, const AppLoopOptions& o) {
  // Before the window: SDL tries a GL context of its own while it opens one.
  GraphicsContext::ReleaseOffscreen();
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A phone-shaped window is taller than most desktops: the bottom of it, where the turning band
  // is, would lie below the screen's edge.
  int width = o.width, height = o.height;
  SDL_Rect usable{};
  // If the display's bounds cannot be read, the requested size stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) AppLoop::FitToDisplay(width, height, usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) {
    Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    Log::Error(std::string("Cannot create an OpenGL 3.3 context: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return 1;
  }
  SDL_GL_SetSwapInterval(1);
  auto last = std::chrono::steady_clock::now();
  bool paused = false;
  for (int64_t i = 0; (o.frames < 0 || i < o.frames) && !Application::quitRequested(); ++i) {
    SDL_Event e;
    int winW = 0, winH = 0;
    // Read before polling, so Screen and the events of one pass share the same size; a resize
    // among those events reaches Screen on the next pass.
    SDL_GetWindowSize(window, &winW, &winH);
    Screen::SetSize(winW, winH);
    while (SDL_PollEvent(&e)) {
      Input::FeedSdlEvent(e, winW, winH);
      if (e.type == SDL_QUIT) Application::Quit();
      if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: scene.SendApplicationFocus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: scene.SendApplicationFocus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED:
            // The assignment inside the call makes a repeated event harmless: when both RESTORED
            // and SHOWN arrive, only the first sends a resume, and a SHOWN at startup sends none.
            if (!paused) scene.SendApplicationPause(paused = true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            if (paused) scene.SendApplicationPause(paused = false);
            break;
          default: break;
        }
      }
    }
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (dt > 0.25f) dt = 0.25f;  // a stall (drag, breakpoint) must not fast-forward the game
    // OpenGL needs the size in pixels, which can differ from the window size used for events.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    GraphicsContext::UseWindow(w, h);  // the renderer draws into this window's framebuffer
    glViewport(0, 0, w, h);
    glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.Frame(dt);
    SDL_GL_SwapWindow(window);
    // Time already spent since `now` is deducted: at 30 fps the budget is 33.3 ms, so a frame that
    // took 20 ms sleeps 13.3 ms. The next dt runs from `now` to `now` and thus includes the sleep.
    if (int fps = Application::targetFrameRate(); fps > 0) {
      auto budget = std::chrono::duration<float>(1.0f / float(fps));
      auto spent = std::chrono::steady_clock::now() - now;
      if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
  }
  // Must run while the context still exists, because the frame's pixels go away with it.
  GraphicsContext::WindowClosing();  // keeps the last frame for --screenshot
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace

void AppLoop::FitToDisplay(int& width, int& height, int usableW, int usableH) {
  if (width <= 0 || height <= 0 || usableW <= 0 || usableH <= 0) return;
  if (width <= usableW && height <= usableH) return;
  // A shrunk window also leaves room for the title bar the window manager adds above it.
  const double scale = std::min(double(usableW) / width, 0.92 * usableH / height);
  // 720x1280 on a usable 1920x1040 gives min(2.67, 0.7475), so the window becomes 538x956. The
  // floor of 1 keeps extreme shapes from rounding to zero.
  width = std::max(1, int(width * scale));
  height = std::max(1, int(height * scale));
}

int AppLoop::Run(Scene& scene, const AppLoopOptions& o) {
  Application::SetHeadless(o.headless);
  if (o.headless) return RunHeadless(scene, o);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Warning(std::string("No display available (") + SDL_GetError() + "): running headless.");
    // Recorded again because the mode has changed: OpenURL asks this flag whether to log a link or
    // launch it.
    Application::SetHeadless(true);
    return RunHeadless(scene, o);
  }
  int rc = RunWindow(scene, o);
  SDL_Quit();
  return rc;
}

}  // namespace Engine
