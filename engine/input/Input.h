#pragma once
// Pointer, touch and key input, sampled once per frame before anything else runs (attach it to
// the scene with Input::Attach). Between samples, events queue up: the window's SDL events
// (FeedSdlEvent) and synthetic ones (Inject..., used by tests and the autoplay). Positions are
// pixels from the bottom-left corner of the screen.
//
// A press and release that arrive within one frame are spread over two frames (down in the
// first, up in the next), so code that reads "down this frame" and "up this frame" as
// exclusive branches never loses the end of a tap.
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

union SDL_Event;

namespace Engine {

class Scene;

enum class KeyCode {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  UpArrow = 273, DownArrow, RightArrow, LeftArrow,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift = 304, RightShift, LeftControl, RightControl,
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{0, 0};
  Vector2 deltaPosition{0, 0};  // since the last frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
  // Samples the queued events at the start of every frame of `scene`. The scene attached last
  // owns the input; attaching it again changes nothing.
  static void Attach(Scene& scene);
  // Takes the queued events into this frame's state (the attached hook calls it).
  static void Sample();
  // Forgets every queued event and every held pointer and key (tests, scene changes).
  static void Reset();

  // Primary pointer: the first touch of a gesture (or the mouse), until it lifts.
  static bool GetPointerDown();  // pressed in this frame
  static bool GetPointer();      // down now (the frame it was pressed included)
  static bool GetPointerUp();    // released in this frame
  static Vector2 pointerPosition();

  // The host's mouse calls; button 0 is the primary pointer.
  static bool GetMouseButtonDown(int button) { return button == 0 && GetPointerDown(); }
  static bool GetMouseButton(int button) { return button == 0 && GetPointer(); }
  static bool GetMouseButtonUp(int button) { return button == 0 && GetPointerUp(); }
  static Vector3 mousePosition() { return Vector3(pointerPosition(), 0); }

  // Every pointer that is down, or lifted in this frame, in the order they went down.
  // With mouseAsTouch on, the mouse's left button counts as a touch.
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool mouseAsTouch();
  static void SetMouseAsTouch(bool on);

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKeyDown();
  // The mouse wheel's turn in this frame, in notches: y > 0 is the wheel turned away from the
  // player (the list moves down to show what is above), x > 0 to the right.
  static Vector2 mouseScrollDelta();

  // Synthetic events, applied at the next sample. Pointer 0 is the mouse; other ids are
  // fingers.
  static void InjectPointerDown(Vector2 position, int pointerId = 0);
  static void InjectPointerMove(Vector2 position, int pointerId = 0);
  static void InjectPointerUp(Vector2 position, int pointerId = 0);
  static void InjectKeyDown(KeyCode key);
  static void InjectKeyUp(KeyCode key);
  static void InjectScroll(Vector2 notches);
  static size_t PendingEventCount();

  // Fingers from the platform, by the platform's own finger id: the first finger down gets
  // pointer 1, the next free one the next, and so on until it lifts.
  static void FeedFingerDown(int64_t finger, Vector2 position);
  static void FeedFingerMove(int64_t finger, Vector2 position);
  static void FeedFingerUp(int64_t finger, Vector2 position);

  // Window events from the app loop. SDL counts y from the top; `windowHeight` (and
  // `windowWidth`, for touch coordinates which SDL gives in 0..1) turn them into pixels from
  // the bottom-left. Events that are not input are ignored.
  static void FeedSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight);
};

}  // namespace Engine
