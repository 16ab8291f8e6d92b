// The browser's context: WebGL 2 (OpenGL ES 3.0) on the page's canvas, made on first use and
// the same one for offscreen pictures and the screen.
#include "engine/render/GraphicsContext.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include "engine/base/Log.h"

namespace Engine {

namespace {

struct State {
  bool window = false;
  int windowW = 0, windowH = 0;
  bool tried = false;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::string description = "no WebGL context";
};

State& S() {
  static State s;
  return s;
}

}  // namespace

bool GraphicsContext::Ensure() {
  State& s = S();
  if (s.context) return true;
  if (s.tried) return false;
  s.tried = true;
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_FALSE;
  // The renderer draws into its own framebuffer and copies it to the screen: a multisampled
  // screen buffer could not take that copy.
  attrs.antialias = EM_FALSE;
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  s.context = emscripten_webgl_create_context("#canvas", &attrs);
  if (s.context <= 0) {
    s.context = 0;
    s.description = "no WebGL 2 context";
    Log::Error("Cannot create a WebGL 2 context on the page's canvas. Nothing will be drawn.");
    return false;
  }
  emscripten_webgl_make_context_current(s.context);
  s.description = std::string("WebGL 2: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Log::Info(s.description);
  return true;
}

void GraphicsContext::UseWindow(int width, int height) {
  State& s = S();
  s.window = true;
  s.windowW = width;
  s.windowH = height;
}

void GraphicsContext::WindowClosing() {
  State& s = S();
  if (!s.window) return;
  s.window = false;
}

bool GraphicsContext::IsReady() { return S().context != 0; }
bool GraphicsContext::HasWindow() { return S().window; }
int GraphicsContext::windowWidth() { return S().windowW; }
int GraphicsContext::windowHeight() { return S().windowH; }
bool GraphicsContext::IsES() { return true; }
std::string GraphicsContext::Description() { return S().description; }

}  // namespace Engine
