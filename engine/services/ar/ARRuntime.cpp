/*
 * Tracks the AR runtime's initialisation and the number of running cameras in one shared state.
 * Initialize only begins the process; CompleteInitialization must follow before a fusion provider
 * is reported.
 */
#include "engine/services/ar/ARRuntime.h"

namespace Engine {

namespace {
struct RuntimeState {
  ARRuntime::InitState init = ARRuntime::InitState::NOT_INITIALIZED;
  int runningCameras = 0;
  Event<> started;
};
RuntimeState& State() {
  static RuntimeState s;
  return s;
}
}  // namespace

ARRuntime::InitState ARRuntime::initState() { return State().init; }

void ARRuntime::Initialize() {
  // Later calls change nothing until Reset.
  if (State().init == InitState::NOT_INITIALIZED) State().init = InitState::INITIALIZING;
}

ARRuntime::FusionProvider ARRuntime::ActiveFusionProvider() {
  return State().init == InitState::INITIALIZED ? FusionProvider::EMULATOR : FusionProvider::UNKNOWN;
}

bool ARRuntime::IsStarted() { return State().runningCameras > 0; }

Event<>& ARRuntime::onStarted() { return State().started; }

void ARRuntime::Reset() {
  State().init = InitState::NOT_INITIALIZED;
  State().runningCameras = 0;
  State().started.RemoveAllListeners();
}

void ARRuntime::CompleteInitialization() {
  if (State().init == InitState::INITIALIZING) State().init = InitState::INITIALIZED;
}

void ARRuntime::NotifyStarted() {
  // Counted before the event, so listeners already see IsStarted() as true.
  ++State().runningCameras;
  State().started.Invoke();
}

void ARRuntime::NotifyStopped() {
  // Reset may zero the count while a camera still runs; its later stop must not take the count
  // below zero.
  if (State().runningCameras > 0) --State().runningCameras;
}

}  // namespace Engine
