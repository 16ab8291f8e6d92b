#pragma once
// The AR tracking kit's runtime: whether it has been initialised, whether its tracker runs,
// the notification that it has started and the sensor-fusion provider it uses. A phone build
// answers from the device's tracker; this build runs the desktop emulator, where the kit's
// camera (ARCameraDevice) is a virtual device the player moves over an emulated room floor.
#include <cstdint>
#include <functional>

#include "engine/base/Math.h"
#include "engine/scene/Event.h"

namespace Engine {

// A trackable's status, from worst to best; anything from LIMITED up has a pose.
enum class TrackingStatus : int32_t {
  NO_POSE = 0,
  LIMITED = 1,
  DETECTED = 2,
  TRACKED = 3,
  EXTENDED_TRACKED = 4,
};

// Where a hit test met a detected plane, in world space; the rotation stands upright on it.
struct HitTestResult {
  Vector3 position{0, 0, 0};
  Quaternion rotation = IdentityRotation();
};

class ARRuntime {
public:
  enum class InitState : int32_t { NOT_INITIALIZED = 0, INITIALIZING = 1, INITIALIZED = 2 };
  enum class FusionProvider : int32_t {
    UNKNOWN = 0,
    EMULATOR = 1,
    PLATFORM_SENSOR_FUSION = 2,
    VISUAL_INERTIAL = 3,
  };

  static InitState initState();
  // Starts initialising; the kit's camera finishes it on its next frame, as a phone's tracker
  // reports ready a little after it was asked. Does nothing unless NOT_INITIALIZED.
  static void Initialize();
  // Unknown until initialised; then the emulator's.
  static FusionProvider ActiveFusionProvider();

  // True from the kit camera's start until it stops.
  static bool IsStarted();
  // Raised when the tracker has started. Listeners tied to an object are dropped with it.
  static Event<>& onStarted();

  // Back to NOT_INITIALIZED, not started, no listeners (tests).
  static void Reset();

  // The kit's camera reports its own progress.
  static void CompleteInitialization();
  static void NotifyStarted();
  static void NotifyStopped();
};

}  // namespace Engine
