// The desktop window's SDL events turned into the input queue.
#include <SDL2/SDL.h>

#include "engine/input/Input.h"

namespace Engine {

namespace {

// Must equal the constant of the same name in Input.cpp, which treats this id as the mouse.
constexpr int kMouseId = 0;

KeyCode FromSdlKey(SDL_Keycode k) {
  // SDL's codes for letters and digits are their ASCII values, as are KeyCode's, so the number
  // carries over: SDLK_a is 97, KeyCode::A.
  if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9)) return KeyCode(int(k));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back key
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    default: break;
  }
  // Both runs are consecutive, so the offset carries over: F3 is 2 past F1 and gives 284.
  if (k >= SDLK_F1 && k <= SDLK_F12) return KeyCode(int(KeyCode::F1) + int(k - SDLK_F1));
  return KeyCode::None;
}

}  // namespace

// Translates one event and queues it, so nothing changes for the getters until the next Sample.
// Mouse rows are whole pixels: in a window 600 high, row 0 becomes 599 and row 599 becomes 0.
void Input::FeedSdlEvent(const SDL_Event& e, int w, int h) {
  // SDL counts pixel rows from the top; ours count from the bottom.
  auto mouse = [h](int x, int y) { return Vector2(float(x), float(h - 1 - y)); };
  // Finger coordinates are fractions, not rows, so no 1 is subtracted: y 0.25 at height 600 gives
  // 450.
  auto finger = [w, h](float x, float y) { return Vector2(x * float(w), (1.0f - y) * float(h)); };
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touch screens also report their touches as a mouse; the finger events carry them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      if (e.type == SDL_MOUSEBUTTONDOWN) InjectPointerDown(mouse(e.button.x, e.button.y), kMouseId);
      else InjectPointerUp(mouse(e.button.x, e.button.y), kMouseId);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      InjectPointerMove(mouse(e.motion.x, e.motion.y), kMouseId);
      return;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      // SDL negates the wheel values when the direction is flipped; undoing that gives one sign
      // convention.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InjectScroll(Vector2(float(e.wheel.x), float(e.wheel.y)) * flip);
      return;
    }
    case SDL_FINGERDOWN: FeedFingerDown(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y)); return;
    case SDL_FINGERMOTION: FeedFingerMove(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y)); return;
    case SDL_FINGERUP: FeedFingerUp(e.tfinger.fingerId, finger(e.tfinger.x, e.tfinger.y)); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      KeyCode k = FromSdlKey(e.key.keysym.sym);
      // Queuing None would make unmapped keys share one code and trigger anyKeyDown.
      if (k == KeyCode::None) return;
      if (e.type == SDL_KEYDOWN) InjectKeyDown(k);
      else InjectKeyUp(k);
      return;
    }
    default: return;
  }
}

}  // namespace Engine
