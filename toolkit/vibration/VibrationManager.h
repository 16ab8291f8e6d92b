#pragma once
// The one entry point for haptic pulses. A pulse of equal or smaller size than the last one
// played is dropped when it comes within MinDelay of it; a bigger one always plays. Sizes turn
// into a duration and amplitude for the Android vibrator.
#include <cstdint>
#include <string>

#include "engine/scene/Component.h"

namespace Kesto::Toolkit::Vibration {

// A component in name only: everything it uses is static.
class VibrationManager : public Engine::Component {
public:
  // A bigger value is a stronger pulse.
  enum class VibrationType { SMALL = 0, MEDIUM = 1, BIG = 2 };

  static inline bool Enabled = true;
  static inline float MinDelay = 0.1f;
  static inline int64_t AndroidSmallLen = 25;
  static inline int32_t AndroidSmallAmplitude = 64;
  static inline int64_t AndroidMediumLen = 100;
  static inline int32_t AndroidMediumAmplitude = 128;
  static inline int64_t AndroidBigLen = 300;
  static inline int32_t AndroidBigAmplitude = -1;  // Android's default amplitude
  static inline bool LogEnabled = true;

  static inline float lastVibrationFrameTime = -1;
  static inline VibrationType lastVibrationType = VibrationType::SMALL;

  static void Vibrate(VibrationType type);

  // "SMALL", "MEDIUM", "BIG", or the number for any other value.
  static std::string TypeName(VibrationType type);

  // Where a pulse goes: the Android vibrator lives on the game side (AndroidVibrationManager)
  // and installs its one-shot here when the program starts, so the toolkit does not depend
  // on the game. With none installed a pulse goes nowhere.
  using OneShotFunction = void (*)(int64_t milliseconds, int32_t amplitude);
  static inline OneShotFunction androidOneShot = nullptr;
};

}  // namespace Kesto::Toolkit::Vibration
