// The browser's app loop: the page calls a frame on every animation frame and the game never
// waits (a blocking loop would freeze the tab). The canvas fills the page at the device's pixel
// ratio; touches, the mouse and keys arrive as DOM events between frames.
#include "engine/platform/AppLoop.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/platform/web/WebPlatform.h"
#include "engine/render/GraphicsContext.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr int kMouseId = 0;

struct Loop {
  Scene* scene = nullptr;
  AppLoopOptions options;
  int64_t frame = 0;
  double last = 0;
  int width = 1, height = 1;  // the canvas in device pixels
  bool paused = false;
};

Loop& L() {
  static Loop l;
  return l;
}

// Page pixels (CSS, from the canvas's top-left) to ours: device pixels from the bottom-left.
Vector2 ToScreen(double x, double y) {
  const double ratio = emscripten_get_device_pixel_ratio();
  return Vector2(float(x * ratio), float(double(L().height) - y * ratio));
}

// Keeps the drawing buffer at the canvas's page size times the pixel ratio, so a high-DPI
// screen is sharp and a resize or a turn of the phone is followed at the next frame.
void FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double ratio = emscripten_get_device_pixel_ratio();
  int w = int(std::lround(cssW * ratio)), h = int(std::lround(cssH * ratio));
  if (w < 1 || h < 1) return;
  Loop& l = L();
  if (w != l.width || h != l.height) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
    l.width = w;
    l.height = h;
  }
  Screen::SetSize(w, h);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const Vector2 p = ToScreen(double(t.targetX), double(t.targetY));
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART: Input::FeedFingerDown(t.identifier, p); break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE: Input::FeedFingerMove(t.identifier, p); break;
      default: Input::FeedFingerUp(t.identifier, p); break;  // end and cancel
    }
  }
  // Handled here: the page neither scrolls nor sends the mouse events it emulates for touches.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  const Vector2 p = ToScreen(double(e->targetX), double(e->targetY));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button == 0) Input::InjectPointerDown(p, kMouseId);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button == 0) Input::InjectPointerUp(p, kMouseId);
      break;
    default: Input::InjectPointerMove(p, kMouseId); break;
  }
  return EM_TRUE;
}

KeyCode FromDomKey(const EmscriptenKeyboardEvent& e) {
  const char* k = e.key;
  if (std::strlen(k) == 1) {
    char c = k[0];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return KeyCode(int(c));
    if (c == ' ') return KeyCode::Space;
    return KeyCode::None;
  }
  struct Named {
    const char* name;
    KeyCode code;
  };
  static const Named named[] = {
      {"Escape", KeyCode::Escape},        {"GoBack", KeyCode::Escape},          {"BrowserBack", KeyCode::Escape},
      {"Enter", KeyCode::Return},         {"Backspace", KeyCode::Backspace},    {"Tab", KeyCode::Tab},
      {"Delete", KeyCode::Delete},        {"ArrowUp", KeyCode::UpArrow},        {"ArrowDown", KeyCode::DownArrow},
      {"ArrowRight", KeyCode::RightArrow}, {"ArrowLeft", KeyCode::LeftArrow},
  };
  for (const Named& n : named)
    if (std::strcmp(k, n.name) == 0) return n.code;
  if (std::strcmp(k, "Shift") == 0) return e.location == 2 ? KeyCode::RightShift : KeyCode::LeftShift;
  if (std::strcmp(k, "Control") == 0) return e.location == 2 ? KeyCode::RightControl : KeyCode::LeftControl;
  if (k[0] == 'F' && k[1] >= '1' && k[1] <= '9') {
    const int n = std::atoi(k + 1);
    if (n >= 1 && n <= 12) return KeyCode(int(KeyCode::F1) + n - 1);
  }
  return KeyCode::None;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  if (e->repeat) return EM_FALSE;
  const KeyCode k = FromDomKey(*e);
  if (k == KeyCode::None) return EM_FALSE;  // the browser's own keys keep working
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) Input::InjectKeyDown(k);
  else Input::InjectKeyUp(k);
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  Loop& l = L();
  const bool hidden = e->hidden != 0;
  if (hidden != l.paused && l.scene) l.scene->SendApplicationPause(l.paused = hidden);
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  if (L().scene) L().scene->SendApplicationFocus(type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

void Frame() {
  Loop& l = L();
  if ((l.options.frames >= 0 && l.frame >= l.options.frames) || Application::quitRequested()) {
    emscripten_cancel_main_loop();
    return;
  }
  ++l.frame;
  const double now = emscripten_get_now();
  float dt = float((now - l.last) / 1000.0);
  l.last = now;
  if (dt > 0.25f) dt = 0.25f;  // a hidden tab or a stall must not fast-forward the game
  if (dt <= 0) dt = 1.0f / 60.0f;
  FitCanvas();
  GraphicsContext::UseWindow(l.width, l.height);
  glViewport(0, 0, l.width, l.height);
  glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  l.scene->Frame(dt);
  WebPlatform::RecordFrame(emscripten_get_now() - now);
}

}  // namespace

bool AppLoop::DisplayAvailable() { return true; }

int AppLoop::Run(Scene& scene, const AppLoopOptions& options) {
  Loop& l = L();
  l.scene = &scene;
  l.options = options;
  Application::SetHeadless(false);
  if (!GraphicsContext::Ensure()) {
    Log::Error("Cannot draw: no WebGL 2 in this browser");
    return 1;
  }
  FitCanvas();
  emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnFocus);
  l.last = emscripten_get_now();
  // The browser paces the frames (its animation frame); the call returns at once and the
  // page keeps running the loop.
  emscripten_set_main_loop(Frame, 0, EM_FALSE);
  return 0;
}

}  // namespace Engine
