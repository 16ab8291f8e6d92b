/*
 * Turns queued pointer, key and wheel events into one state per frame. The Inject and Feed calls
 * append to the queue; Sample clears last frame's edges, applies events in order until one has to
 * wait, then settles the primary pointer and rebuilds the touch list for the getters to read. An
 * event that waits also holds back everything queued behind it, so the order of events is kept.
 * All of this shares the single InputState returned by S().
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "engine/scene/Scene.h"

namespace Engine {

namespace {

constexpr int kMouseId = 0;

struct QueuedEvent {
  enum Kind { Down, Move, Up, KeyDown, KeyUp, Scroll } kind;
  int id = 0;
  Vector2 pos{0, 0};
  KeyCode key = KeyCode::None;
};

// A pressed pointer, kept through the frame in which it lifts so that the getters can still report
// it; the next Sample drops it.
struct Pointer {
  int id;
  Vector2 pos, prevPos;
  bool down = true;
  bool began = true;
  bool ended = false;
};

struct InputState {
  std::deque<QueuedEvent> queue;
  std::vector<Pointer> pointers;  // in the order they went down
  std::vector<Touch> touchList;
  std::set<KeyCode> held, pressed, released;
  // No primary pointer is -1, because 0 is the mouse's id.
  int primaryId = -1;
  Vector2 lastPosition{0, 0};
  Vector2 scroll{0, 0};  // this frame's wheel
  bool mouseAsTouch = true;
  std::map<int64_t, int> fingers;  // the platform's finger -> our pointer id (1, 2, ...)
};

InputState& S() {
  static InputState s;
  return s;
}

Pointer* FindPointer(int id) {
  for (auto& p : S().pointers)
    if (p.id == id) return &p;
  return nullptr;
}

const Pointer* Primary() {
  for (auto& p : S().pointers)
    if (p.id == S().primaryId) return &p;
  return nullptr;
}

// Applies one event; false when it must wait for the next frame (it would undo an edge this
// frame already reported).
bool Apply(const QueuedEvent& e) {
  InputState& s = S();
  switch (e.kind) {
    case QueuedEvent::Down: {
      Pointer* p = FindPointer(e.id);
      // The id is pressed again while its old pointer still reports the lift, so the new press
      // waits until Sample has removed that one.
      if (p && p->ended) return false;
      if (p) {
        p->pos = e.pos;  // a second press of a pointer already down: only its position moves
      } else {
        s.pointers.push_back(Pointer{e.id, e.pos, e.pos});
      }
      return true;
    }
    case QueuedEvent::Move: {
      // A move for a finger that is not down is dropped; only the mouse has a position without a
      // press.
      if (Pointer* p = FindPointer(e.id); p && p->down) p->pos = e.pos;
      else if (e.id == kMouseId && s.primaryId < 0) s.lastPosition = e.pos;  // hovering mouse
      return true;
    }
    case QueuedEvent::Up: {
      Pointer* p = FindPointer(e.id);
      // A lift with no matching press, for instance after Reset, counts as handled; returning
      // false here would block the queue for good.
      if (!p || !p->down) return true;
      if (p->began) return false;
      p->pos = e.pos;
      p->down = false;
      p->ended = true;
      return true;
    }
    case QueuedEvent::KeyDown:
      // Keeps a key from being in both pressed and released: down, up, down of one key queued
      // together takes three frames.
      if (s.released.count(e.key)) return false;
      // A repeated down of a held key inserts nothing, so it makes no second press edge.
      if (s.held.insert(e.key).second) s.pressed.insert(e.key);
      return true;
    case QueuedEvent::KeyUp:
      if (s.pressed.count(e.key)) return false;
      if (s.held.erase(e.key)) s.released.insert(e.key);
      return true;
    case QueuedEvent::Scroll:
      s.scroll += e.pos;  // several notches in one frame add up
      return true;
  }
  return true;
}

void Push(QueuedEvent e) { S().queue.push_back(e); }

}  // namespace

void Input::Attach(Scene& scene) {
  // Input is sampled for the scene attached last, once per frame even if attached twice.
  static unsigned latest = 0;
  unsigned token = ++latest;
  // Hooks from earlier calls stay in place but do nothing: after two calls the tokens are 1 and 2,
  // and only the second hook samples.
  scene.AddPreFrameHook([token] {
    if (token == latest) Sample();
  });
}

void Input::Reset() {
  // This is a setting rather than input, so it survives the reset.
  bool mouse = S().mouseAsTouch;
  S() = InputState{};
  S().mouseAsTouch = mouse;
}

void Input::Sample() {
  InputState& s = S();
  // What ended last frame is gone; what began last frame is now simply held.
  std::erase_if(s.pointers, [](const Pointer& p) { return p.ended; });
  // Checked after the erase, so a lifted primary keeps its role through the frame that reports its
  // release.
  if (!Primary()) s.primaryId = -1;
  for (auto& p : s.pointers) {
    p.began = false;
    // Must be taken before the queue is applied, so that the delta covers all of this frame's
    // moves.
    p.prevPos = p.pos;
  }
  s.pressed.clear();
  s.released.clear();
  s.scroll = {0, 0};

  while (!s.queue.empty() && Apply(s.queue.front())) s.queue.pop_front();

  // A new gesture's first pointer leads until it lifts; a second finger never takes over.
  if (s.primaryId < 0)
    for (auto& p : s.pointers)
      if (p.began) {
        // A finger left over from the last gesture has began false and is passed over, while a new
        // press beside it can lead.
        s.primaryId = p.id;
        break;
      }
  // Copied out so that pointerPosition still answers with the last place after the pointer has
  // gone.
  if (const Pointer* p = Primary()) s.lastPosition = p->pos;

  s.touchList.clear();
  for (auto& p : s.pointers) {
    // This hides the mouse from the touch list only; it can still be the primary pointer.
    if (p.id == kMouseId && !s.mouseAsTouch) continue;
    Touch t;
    t.fingerId = p.id;
    t.position = p.pos;
    t.deltaPosition = p.began ? Vector2(0, 0) : p.pos - p.prevPos;
    // Ended is tested before Moved, so a lift at a new position reports Ended with a nonzero
    // delta.
    t.phase = p.began ? TouchPhase::Began
              : p.ended ? TouchPhase::Ended
              : p.pos != p.prevPos ? TouchPhase::Moved
                                   : TouchPhase::Stationary;
    s.touchList.push_back(t);
  }
}

bool Input::GetPointerDown() {
  const Pointer* p = Primary();
  return p && p->began;
}
bool Input::GetPointer() {
  const Pointer* p = Primary();
  return p && p->down;
}
bool Input::GetPointerUp() {
  const Pointer* p = Primary();
  return p && p->ended;
}
Vector2 Input::pointerPosition() { return S().lastPosition; }

int Input::touchCount() { return int(S().touchList.size()); }
Touch Input::GetTouch(int index) {
  // A bad index yields a default Touch, whose phase is Began, so callers should check touchCount
  // first.
  if (index < 0 || index >= touchCount()) return Touch{};
  return S().touchList[size_t(index)];
}
const std::vector<Touch>& Input::touches() { return S().touchList; }
bool Input::mouseAsTouch() { return S().mouseAsTouch; }
void Input::SetMouseAsTouch(bool on) { S().mouseAsTouch = on; }

bool Input::GetKeyDown(KeyCode key) { return S().pressed.count(key) > 0; }
bool Input::GetKey(KeyCode key) { return S().held.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return S().released.count(key) > 0; }
bool Input::anyKeyDown() { return !S().pressed.empty() || GetPointerDown(); }

void Input::InjectPointerDown(Vector2 position, int id) { Push({QueuedEvent::Down, id, position}); }
void Input::InjectPointerMove(Vector2 position, int id) { Push({QueuedEvent::Move, id, position}); }
void Input::InjectPointerUp(Vector2 position, int id) { Push({QueuedEvent::Up, id, position}); }
void Input::InjectKeyDown(KeyCode key) { Push({QueuedEvent::KeyDown, 0, {0, 0}, key}); }
void Input::InjectKeyUp(KeyCode key) { Push({QueuedEvent::KeyUp, 0, {0, 0}, key}); }
void Input::InjectScroll(Vector2 notches) { Push({QueuedEvent::Scroll, kMouseId, notches}); }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
size_t Input::PendingEventCount() { return S().queue.size(); }

void Input::FeedFingerDown(int64_t finger, Vector2 position) {
  InputState& s = S();
  auto used = [&s](int id) {
    for (auto& [f, u] : s.fingers)
      if (u == id) return true;
    return false;
  };
  // Takes the lowest free id from 1 up: with 1 and 2 down, lifting 1 gives the next finger 1
  // again.
  int id = 1;
  while (used(id)) ++id;
  s.fingers[finger] = id;
  InjectPointerDown(position, id);
}

void Input::FeedFingerMove(int64_t finger, Vector2 position) {
  InputState& s = S();
  if (auto it = s.fingers.find(finger); it != s.fingers.end()) InjectPointerMove(position, it->second);
}

void Input::FeedFingerUp(int64_t finger, Vector2 position) {
  InputState& s = S();
  if (auto it = s.fingers.find(finger); it != s.fingers.end()) {
    InjectPointerUp(position, it->second);
    // The id is free at once, though its Up may still be queued; a new Down with the same id
    // queues behind it.
    s.fingers.erase(it);
  }
}

}  // namespace Engine
