/*
 * Keeps one shared record of the OpenGL context in use. Ensure gives way to a window's context if
 * there is one; otherwise it makes an offscreen EGL context once and remembers the outcome, good
 * or bad. UseWindow and WindowClosing switch the record to and from the window, and
 * ReleaseOffscreen clears the offscreen half so that a later Ensure tries afresh. ReleaseOffscreen
 * has to come before UseWindow, because it does nothing while a window is recorded.
 */
#include "engine/render/GraphicsContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/base/Log.h"
#include "engine/render/GLRenderer.h"

namespace Engine {

namespace {

struct State {
  bool window = false;
  int windowW = 0, windowH = 0;
  bool offscreenTried = false;
  bool offscreenOk = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  // Stays EGL_NO_SURFACE on the surfaceless platform even when the context works, so offscreenOk
  // is what tells success.
  EGLSurface surface = EGL_NO_SURFACE;
  std::string description = "no OpenGL context";
};

State& S() {
  static State s;
  return s;
}

// eglGetError reports only the latest EGL call on this thread and resets itself, so this must run
// before any clean-up call.
std::string EglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
  return buf;
}

bool HasClientExtension(const char* name) {
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  return ext && epoxy_extension_in_string(ext, name);
}

// Tries desktop GL 3.3 core, then OpenGL ES 3.0, on an initialised display.
bool CreateContext(State& s, bool pbuffer, std::string& error) {
  struct Api {
    EGLenum api;
    EGLint renderable;
    EGLint attrs[7];
  };
  const Api apis[] = {
      {EGL_OPENGL_API, EGL_OPENGL_BIT,
       {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE}},
      {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE}},
  };
  // A failed API leaves its reason in error and undoes what it made, then the next is tried; error
  // can therefore be set even when true is returned.
  for (const Api& a : apis) {
    // eglCreateContext makes a context for the API bound at that moment, so the binding comes
    // first.
    if (!eglBindAPI(a.api)) continue;
    // A surface type of 0 puts no demand on the config; leaving the attribute out would ask for
    // window support, EGL's default.
    EGLint cfgAttrs[] = {EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0, EGL_RENDERABLE_TYPE, a.renderable,
                         EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint n = 0;
    if (!eglChooseConfig(s.display, cfgAttrs, &cfg, 1, &n) || n < 1) {
      error = EglError("eglChooseConfig");
      continue;
    }
    EGLContext ctx = eglCreateContext(s.display, cfg, EGL_NO_CONTEXT, a.attrs);
    if (ctx == EGL_NO_CONTEXT) {
      error = EglError("eglCreateContext");
      continue;
    }
    EGLSurface surf = EGL_NO_SURFACE;
    if (pbuffer) {
      // The renderer draws into framebuffer objects; the pbuffer only makes the context current.
      EGLint pb[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surf = eglCreatePbufferSurface(s.display, cfg, pb);
      if (surf == EGL_NO_SURFACE) {
        error = EglError("eglCreatePbufferSurface");
        eglDestroyContext(s.display, ctx);
        continue;
      }
    }
    if (!eglMakeCurrent(s.display, surf, surf, ctx)) {
      error = EglError("eglMakeCurrent");
      if (surf != EGL_NO_SURFACE) eglDestroySurface(s.display, surf);
      eglDestroyContext(s.display, ctx);
      continue;
    }
    s.context = ctx;
    s.surface = surf;
    return true;
  }
  return false;
}

bool CreateOffscreen(State& s, std::string& error) {
  EGLint major = 0, minor = 0;
  if (HasClientExtension("EGL_MESA_platform_surfaceless")) {
    s.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (s.display != EGL_NO_DISPLAY && eglInitialize(s.display, &major, &minor)) {
      if (CreateContext(s, false, error)) return true;
      eglTerminate(s.display);
    } else {
      error = EglError("eglInitialize (surfaceless)");
    }
  }
  s.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (s.display == EGL_NO_DISPLAY || !eglInitialize(s.display, &major, &minor)) {
    error = EglError("eglInitialize");
    return false;
  }
  if (CreateContext(s, true, error)) return true;
  eglTerminate(s.display);
  s.display = EGL_NO_DISPLAY;
  return false;
}

}  // namespace

bool GraphicsContext::Ensure() {
  State& s = S();
  if (s.window) return true;
  if (s.offscreenTried) {
    // Someone else (a window that has gone) may have changed the current context.
    if (s.offscreenOk && eglGetCurrentContext() != s.context)
      eglMakeCurrent(s.display, s.surface, s.surface, s.context);
    return s.offscreenOk;
  }
  // Set before the attempt, so that a failure is remembered too and not retried on later calls.
  s.offscreenTried = true;
  std::string error;
  s.offscreenOk = CreateOffscreen(s, error);
  if (!s.offscreenOk) {
    s.description = "no offscreen OpenGL context: " + error;
    Log::Error("Cannot create an offscreen OpenGL context: " + error + ". Nothing will be drawn.");
    return false;
  }
  // The version strings and IsES need a current context, which CreateOffscreen has just left.
  s.description = std::string(IsES() ? "OpenGL ES " : "OpenGL ") +
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)) + ", " +
                  reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return true;
}

void GraphicsContext::UseWindow(int width, int height) {
  State& s = S();
  // Only the first call for a window reads the version, so its context must be current by then;
  // later calls just update the size.
  if (!s.window) s.description = std::string("window: OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION));
  s.window = true;
  s.windowW = width;
  s.windowH = height;
}

void GraphicsContext::WindowClosing() {
  State& s = S();
  if (!s.window) return;
  GLRenderer::ContextLost();
  s.window = false;
}

void GraphicsContext::ReleaseOffscreen() {
  State& s = S();
  // A failed attempt passes this test too, and its reset below lets the next Ensure try again.
  if (s.window || !s.offscreenTried) return;
  if (s.offscreenOk) {
    GLRenderer::ContextLost();
    // EGL puts off destroying a context that is still current, so it is unbound first.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.surface != EGL_NO_SURFACE) eglDestroySurface(s.display, s.surface);
    eglDestroyContext(s.display, s.context);
    eglTerminate(s.display);
    eglReleaseThread();
  }
  // Field by field: gcc 12 raises a false -Warray-bounds on moving a whole fresh State in.
  s.offscreenTried = s.offscreenOk = false;
  s.display = EGL_NO_DISPLAY;
  s.context = EGL_NO_CONTEXT;
  s.surface = EGL_NO_SURFACE;
  s.description = "no OpenGL context";
}

bool GraphicsContext::IsReady() { return S().window || (S().offscreenTried && S().offscreenOk); }
bool GraphicsContext::HasWindow() { return S().window; }
int GraphicsContext::windowWidth() { return S().windowW; }
int GraphicsContext::windowHeight() { return S().windowH; }
// epoxy looks at the current context, so one must exist before this is asked.
bool GraphicsContext::IsES() { return !epoxy_is_desktop_gl(); }
std::string GraphicsContext::Description() { return S().description; }

}  // namespace Engine
