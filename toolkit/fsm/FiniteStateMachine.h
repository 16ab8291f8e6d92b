#pragma once
// Holds the current state, switches states and steps the current one. The owner creates and
// keeps the states (they must outlive their use here); the machine only points at them. Once it
// has a state it never goes back to having none.
#include "engine/base/Log.h"
#include "engine/time/Time.h"
#include "toolkit/fsm/StateBase.h"

namespace Kesto::Toolkit::FSM {

template <typename T>
class FiniteStateMachine {
public:
  T* CurrentState() const { return currentState; }

  // Switching to the current state again is a real switch: it leaves, restarts the timer and
  // enters once more. Null is ignored so the machine cannot be emptied.
  void SetState(T* state) {
    if (state == nullptr) return;
    if (currentState != nullptr) currentState->Leave();
    currentStateStartTime = Engine::Time::time();
    currentState = state;
    currentState->Enter();
  }

  void Update() {
    if (currentState == nullptr) return;
    currentState->Update();
    // The update action may have switched states; the timed transition is that state's.
    T* state = currentState;
    StateBase<T>* next = state->NextState();
    if (next == nullptr || GetCurrentStateDuration() < state->MaxDuration()) return;
    T* target = dynamic_cast<T*>(next);
    if (target == nullptr) {
      // A bare StateBase (or a sibling type) cannot become the current T.
      Engine::Log::Error("Automatic transition target is not a state of this machine's type.");
      return;
    }
    SetState(target);
  }

  // Game-clock seconds since the current state was entered (the clock itself before any state).
  float GetCurrentStateDuration() const { return Engine::Time::time() - currentStateStartTime; }

private:
  T* currentState = nullptr;
  float currentStateStartTime = 0;
};

}  // namespace Kesto::Toolkit::FSM
