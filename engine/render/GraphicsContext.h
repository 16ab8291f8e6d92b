#pragma once
// The OpenGL context the renderer draws with. A window run hands over the window's context
// (the app loop makes it current); everything else (headless runs, autoplay, tests) gets an
// offscreen context of its own on first use: EGL on Mesa's surfaceless platform, else a
// pbuffer on the default display. Desktop GL 3.3 core is preferred, OpenGL ES 3.0 accepted.
#include <string>

namespace Engine {

class GraphicsContext {
public:
  // True when a context is current: the window's, or the offscreen one made now if needed.
  // The first failure is logged once; later calls return false quietly.
  static bool Ensure();
  // The app loop: the window's context is current and its default framebuffer is `width` x
  // `height` drawable pixels.
  static void UseWindow(int width, int height);
  // The app loop, just before the window's context goes away: GPU objects made in it are
  // forgotten (the last screen frame is kept on the CPU first) and later draws go offscreen.
  static void WindowClosing();
  // The app loop, before it makes a window's context current: an offscreen context made
  // earlier (a picture drawn before the window opened) is let go, and GPU objects made in it
  // are forgotten. The GL dispatch refuses to make a GLX context current on a thread where an
  // EGL one still is (an X error that ends the process). A later Ensure makes a new one.
  static void ReleaseOffscreen();

  // A context exists already (none is made).
  static bool IsReady();
  static bool HasWindow();
  static int windowWidth();
  static int windowHeight();
  // OpenGL ES rather than desktop GL (shader version line, a few formats).
  static bool IsES();
  // "OpenGL 4.5 (Core Profile) Mesa ..." or why there is none.
  static std::string Description();
};

}  // namespace Engine
