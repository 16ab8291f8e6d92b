#pragma once
// One state of a FiniteStateMachine<T>: three optional actions and an optional automatic
// transition after a time. T is the concrete state type and derives from StateBase<T>; it adds
// data (such as input actions), never behaviour, so the operations below are not virtual.
// The destructor is virtual only so the machine can check that an automatic-transition target
// really is a T before switching to it.
#include <functional>

namespace Kesto::Toolkit::FSM {

template <typename T>
class StateBase {
public:
  StateBase() = default;
  StateBase(const StateBase&) = default;
  StateBase(StateBase&&) = default;
  StateBase& operator=(const StateBase&) = default;
  StateBase& operator=(StateBase&&) = default;
  virtual ~StateBase() = default;

  // Filled in directly by the owner of the states; any of them may be left empty.
  std::function<void()> startAction;
  std::function<void()> updateAction;
  std::function<void()> leaveAction;

  // Seconds after entering at which the automatic transition fires.
  float MaxDuration() const { return maxDuration; }
  // Target of the automatic transition; null means none.
  StateBase<T>* NextState() const { return nextState; }

  void SetAutoTransition(StateBase<T>* next, float duration) {
    maxDuration = duration;
    nextState = next;
  }

  void Enter() {
    if (startAction) startAction();
  }
  void Update() {
    if (updateAction) updateAction();
  }
  void Leave() {
    if (leaveAction) leaveAction();
  }

private:
  float maxDuration = 0;
  StateBase<T>* nextState = nullptr;
};

}  // namespace Kesto::Toolkit::FSM
